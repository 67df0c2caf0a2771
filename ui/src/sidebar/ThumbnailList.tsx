// The virtualised thumbnail list: selection by pointer and keys, the page menu, reordering by drag
// and the drop target for files dragged in from outside.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import type { DocumentSession } from "../session/documentSession";
import type { PageCommands } from "../session/pageCommands";
import { useStore } from "../state/useStore";
import { BADGE_OFFSET_X, BADGE_OFFSET_Y } from "./dragMath";
import { PageMenu, type PageMenuActions } from "./PageMenu";
import {
  BAR_HEIGHT,
  BAR_INSET,
  computeRowLayout,
  gapAtContentY,
  insertionBarTop,
  rowsInBand,
  scrollToShowRow,
} from "./rowLayout";
import {
  badgeText,
  NO_SELECTION,
  selectAll,
  selectByClick,
  selectForMenu,
  stepSelection,
} from "./selectionRules";
import { Thumbnail } from "./Thumbnail";
import { usePages, usePageSelection, usePageSizesVersion } from "./useDocument";
import { useThumbnailDrag } from "./useThumbnailDrag";

export interface ThumbnailListProps {
  readonly session: DocumentSession;
  readonly operations: PageCommands;
  readonly sidebarWidth: number;
  /** The page view's current page (1-based, 0 for none). */
  readonly currentPage: number;
  goToPage(page: number): void;
  onExport(): void;
}

export function ThumbnailList(props: ThumbnailListProps) {
  const { session, operations, goToPage } = props;
  const doc = session.document;
  const { hidden: markupHidden } = useStore(session.hideMarkup);
  const pages = usePages(doc);
  const selection = usePageSelection(doc);
  const sizesVersion = usePageSizesVersion(doc);
  const listRef = useRef<HTMLDivElement>(null);
  const badgeRef = useRef<HTMLDivElement>(null);
  const [scrollTop, setScrollTop] = useState(0);
  const [viewportHeight, setViewportHeight] = useState(0);
  const [gap, setGap] = useState<number | null>(null);

  const layout = useMemo(
    () => computeRowLayout(pages.map((entry) => doc.sizeOf(entry)), props.sidebarWidth),
    // The sizes version stands for the engine's final page sizes arriving.
    [doc, pages, props.sidebarWidth, sizesVersion],
  );
  const layoutRef = useRef(layout);
  layoutRef.current = layout;
  const order = useMemo(() => pages.map((entry) => entry.id), [pages]);

  const gapAt = useCallback((x: number, y: number): number | null => {
    const list = listRef.current;
    if (!list) return null;
    const rect = list.getBoundingClientRect();
    if (x < rect.left || x >= rect.right || y < rect.top || y >= rect.bottom) return null;
    return gapAtContentY(layoutRef.current.rows, y - rect.top - list.clientTop + list.scrollTop);
  }, []);

  const drag = useThumbnailDrag({
    listRef,
    badgeRef,
    getSelection: () => doc.selection.get(),
    setSelection: (next) => doc.selection.set(next),
    gapAt,
    showGap: setGap,
    move: (ids, to) => operations.movePages(ids, to),
  });

  // Mounted: the title bar shows page operations and dropped files may land here. Gone: the
  // selection has no list to show it, so it is cleared.
  useEffect(() => {
    session.thumbnailsShown.set({ shown: true });
    const unregister = session.dropTarget.register({ gapAt, showGap: setGap });
    return () => {
      unregister();
      session.thumbnailsShown.set({ shown: false });
      const current = doc.selection.get();
      if (current.ids.size > 0 || current.anchor !== null) doc.selection.set(NO_SELECTION);
    };
  }, [session, doc, gapAt]);

  useLayoutEffect(() => {
    const list = listRef.current;
    if (!list) return;
    setViewportHeight(list.clientHeight);
    const observer = new ResizeObserver(() => setViewportHeight(list.clientHeight));
    observer.observe(list);
    return () => observer.disconnect();
  }, []);

  // Follow the page view: keep the current page's row in sight.
  useLayoutEffect(() => {
    const list = listRef.current;
    const row = layout.rows[props.currentPage - 1];
    if (!list || !row) return;
    const target = scrollToShowRow(row, list.scrollTop, list.clientHeight);
    if (target !== list.scrollTop) {
      list.scrollTop = target;
      setScrollTop(list.scrollTop);
    }
  }, [layout, props.currentPage]);

  const rowIdAt = (target: EventTarget | null): string | null => {
    const row = target instanceof Element ? target.closest<HTMLElement>("[data-page-id]") : null;
    return row?.dataset.pageId ?? null;
  };

  const onPointerDown = (event: React.PointerEvent) => {
    const id = rowIdAt(event.target);
    if (id === null) {
      const list = event.currentTarget as HTMLElement;
      const onScrollbar = event.clientX - list.getBoundingClientRect().left >= list.clientWidth;
      if (!onScrollbar && doc.selection.get().ids.size > 0) doc.selection.set(NO_SELECTION);
      return;
    }
    drag.press(event, id);
  };

  const onClick = (event: React.MouseEvent) => {
    if (drag.consumeClick()) return;
    const id = rowIdAt(event.target);
    if (id === null) return;
    const modifiers = { shift: event.shiftKey, toggle: event.ctrlKey || event.metaKey };
    doc.selection.set(selectByClick(doc.selection.get(), order, id, modifiers));
    goToPage(order.indexOf(id) + 1);
  };

  const onKeyDown = (event: React.KeyboardEvent) => {
    const current = doc.selection.get();
    const ctrl = event.ctrlKey || event.metaKey;
    if (ctrl && !event.altKey && event.key.toLowerCase() === "a") {
      doc.selection.set(selectAll(order));
    } else if (event.key === "Escape" && current.ids.size > 0 && !drag.dragging) {
      doc.selection.set(NO_SELECTION);
    } else if (
      (event.key === "ArrowDown" || event.key === "ArrowUp") &&
      !event.ctrlKey &&
      !event.altKey
    ) {
      const delta = event.key === "ArrowDown" ? 1 : -1;
      const step = stepSelection(current, order, props.currentPage - 1, delta);
      if (!step) return;
      doc.selection.set(step.selection);
      goToPage(step.index + 1);
    } else {
      return;
    }
    event.preventDefault();
    event.stopPropagation();
  };

  const onOpenMenu = (event: React.MouseEvent<HTMLElement>): boolean => {
    const id = rowIdAt(event.target);
    if (id === null || drag.dragging) return false;
    const next = selectForMenu(doc.selection.get(), id);
    if (next !== doc.selection.get()) doc.selection.set(next);
    return true;
  };

  const actions: PageMenuActions = {
    rotate: (delta) => operations.rotatePages(delta),
    insertBlank: () => operations.insertBlankPage(),
    insertFromFile: () => operations.pickFilesAndInsert(),
    exportPages: props.onExport,
    deletePages: () => operations.deletePages(),
  };

  const band = rowsInBand(layout.rows, scrollTop, viewportHeight);
  const dpr = window.devicePixelRatio > 0 ? window.devicePixelRatio : 1;
  const nothingSelected = selection.ids.size === 0;
  const rows = [];
  for (let i = band.start; i < band.end; i++) {
    const entry = pages[i];
    const current = i + 1 === props.currentPage;
    rows.push(
      <Thumbnail
        key={entry.id}
        doc={doc}
        entry={entry}
        pageNumber={i + 1}
        box={layout.rows[i]}
        marked={selection.ids.has(entry.id) || (nothingSelected && current)}
        current={current}
        dragged={drag.dragging?.ids.has(entry.id) ?? false}
        markupHidden={markupHidden}
        devicePixelRatio={dpr}
      />,
    );
  }

  return (
    <>
      <PageMenu
        count={Math.max(1, selection.ids.size)}
        actions={actions}
        onOpenRequest={onOpenMenu}
      >
        <div
          ref={listRef}
          className={drag.dragging ? "sidebar-thumbs dragging" : "sidebar-thumbs"}
          role="listbox"
          aria-label="Pages"
          aria-multiselectable="true"
          tabIndex={0}
          onScroll={(event) => setScrollTop(event.currentTarget.scrollTop)}
          onPointerDown={onPointerDown}
          onClick={onClick}
          onKeyDown={onKeyDown}
        >
          <div className="sidebar-thumbs-content" style={{ height: layout.totalHeight }}>
            {rows}
            {gap !== null && (
              <div
                className="sidebar-insertion-bar"
                data-gap={gap}
                style={{
                  top: insertionBarTop(layout.rows, gap),
                  left: BAR_INSET,
                  right: BAR_INSET,
                  height: BAR_HEIGHT,
                }}
              />
            )}
          </div>
        </div>
      </PageMenu>
      {drag.dragging && (
        <div
          ref={badgeRef}
          className="sidebar-drag-badge"
          style={{
            transform: `translate(${drag.dragging.x + BADGE_OFFSET_X}px, ${
              drag.dragging.y + BADGE_OFFSET_Y
            }px)`,
          }}
        >
          {badgeText(drag.dragging.ids.size)}
        </div>
      )}
    </>
  );
}
