/**
 * The page view: the pages of one session's document as a scrolling column.
 *
 * Mount one per ready tab, keyed by the tab id and its document version, so a new tab or a
 * reopened document gets a fresh view:
 *
 *   <PageView
 *     session={session}                         // the tab's DocumentSession
 *     initialPosition={tab.initial ?? null}     // restored once, on the first layout
 *     onPosition={(p) => tabs.reportView(tab.id, p)}
 *     hiddenAnnotations={...}                   // optional: entry id -> refs drawn by the markup layer
 *     renderPageLayers={(page) => <MarkupLayer {...page} />}  // optional: layers above the text
 *   />
 *
 * While mounted, the view publishes `page`, `pageCount`, `zoom` and `zoomMode` to the session's
 * `viewerState` and registers its operations in the session's `viewer` slot. It reads the
 * session's search (highlights, scrolling to the current match) and its dark-pages and hide-markup
 * switches. It fills its parent: give the parent a definite size (for example a flex column).
 */
import "./viewer.css";
import {
  useCallback,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  useSyncExternalStore,
  type ReactNode,
} from "react";
import type { EditableDocument } from "../document/editableDocument";
import type { PageRef } from "../document/pageRef";
import type { DocumentSession } from "../session/documentSession";
import type { ViewerController } from "../session/viewerState";
import { markOnce } from "../state/launchMarks";
import { useStore } from "../state/useStore";
import { handleCopy } from "./clipboard";
import { pageLeft } from "./layout";
import { IdleRelease, pageReleaseMemory } from "./idleRelease";
import { inRange, pagesLeaving, type PageRange } from "./ranges";
import { parsePosition, type ReadingPosition } from "./readingPosition";
import { groupMatches, pageHighlights, type TileHighlights } from "./searchGroups";
import { matchScrollDelta, pageOutsideViewport } from "./searchScroll";
import { PageTile, type PageLayerContext } from "./PageTile";
import { ViewModel, type ScrollSurface, type ViewPage } from "./viewModel";

export type { PageLayerContext } from "./PageTile";
export type { ReadingPosition } from "./readingPosition";

export interface PageViewProps {
  readonly session: DocumentSession;
  /** A stored reading position ({page, offset, zoomMode, scale}); anything unusable counts as none. */
  readonly initialPosition: unknown;
  /** Called with the reading position after every range update. */
  readonly onPosition?: (position: ReadingPosition) => void;
  /** Per page entry id: file annotations the bitmap must leave out (the markup layer draws them). */
  readonly hiddenAnnotations?: ReadonlyMap<string, ReadonlySet<string>>;
  /** Layers drawn above a page's text overlay, such as the markup layer and its editors. */
  readonly renderPageLayers?: (page: PageLayerContext) => ReactNode;
}

function viewPagesOf(doc: EditableDocument): ViewPage<PageRef>[] {
  return doc.pages.map((entry) => ({ id: entry.id, key: doc.keyOf(entry), size: doc.sizeOf(entry), entry }));
}

function domSurface(scroller: HTMLElement, content: HTMLElement): ScrollSurface {
  return {
    get scrollLeft() {
      return scroller.scrollLeft;
    },
    get scrollTop() {
      return scroller.scrollTop;
    },
    setContentSize(width, height) {
      content.style.width = `${width}px`;
      content.style.height = `${height}px`;
    },
    scrollTo(left, top) {
      scroller.scrollLeft = left;
      scroller.scrollTop = top;
    },
  };
}

export function PageView(props: PageViewProps) {
  const { session, hiddenAnnotations, renderPageLayers } = props;
  const doc = session.document;
  const scrollerRef = useRef<HTMLDivElement>(null);
  const contentRef = useRef<HTMLDivElement>(null);
  const onPositionRef = useRef(props.onPosition);
  onPositionRef.current = props.onPosition;
  const [model] = useState(
    () =>
      new ViewModel<PageRef>({
        initial: parsePosition(props.initialPosition),
        onPosition: (position) => onPositionRef.current?.(position),
        publish: (state) => session.viewerState.set(state),
      }),
  );
  const snapshot = useSyncExternalStore(model.subscribe, model.getSnapshot);
  const hideMarkup = useStore(session.hideMarkup).hidden;
  const darkPages = useStore(session.darkPages).on;
  const search = useStore(session.search.store);
  const [idleRelease] = useState(() => {
    const release = pageReleaseMemory();
    return release ? new IdleRelease(release) : null;
  });
  useEffect(() => () => idleRelease?.stop(), [idleRelease]);

  // Layout, restore and listeners, all before the first paint.
  useLayoutEffect(() => {
    const scroller = scrollerRef.current;
    const content = contentRef.current;
    if (!scroller || !content) return;
    model.setPages(viewPagesOf(doc), "edit");
    model.attach(domSurface(scroller, content));
    model.resize(scroller.clientWidth, scroller.clientHeight);
    markOnce("view-laid-out");

    const resizes = new ResizeObserver(() => model.resize(scroller.clientWidth, scroller.clientHeight));
    resizes.observe(scroller);
    const onScroll = () => {
      model.scrolled();
      idleRelease?.active();
    };
    const onWheel = (event: WheelEvent) => {
      if (!event.ctrlKey && !event.metaKey) return;
      event.preventDefault();
      const box = scroller.getBoundingClientRect();
      model.wheel(event.deltaY, event.deltaMode, event.clientX - box.left, event.clientY - box.top);
    };
    scroller.addEventListener("scroll", onScroll, { passive: true });
    scroller.addEventListener("wheel", onWheel, { passive: false });
    scroller.addEventListener("copy", handleCopy);

    // Pages not measured yet are laid out with estimated sizes; real ones arrive a batch at a
    // time (or when a page is loaded to be drawn) and are laid out once per frame.
    let sizesFrame: number | null = null;
    const stopSizes = doc.onPageSizes(() => {
      sizesFrame ??= requestAnimationFrame(() => {
        sizesFrame = null;
        model.setPages(viewPagesOf(doc), "sizes");
      });
    });
    const unsubscribe = doc.subscribe(() => model.setPages(viewPagesOf(doc), "edit"));

    const controller: ViewerController = {
      zoomIn: () => model.zoomIn(),
      zoomOut: () => model.zoomOut(),
      setZoomMode: (mode) => model.setZoomMode(mode),
      setZoom: (scale) => model.setZoom(scale),
      goToPage: (n) => model.goToPage(n),
      stepPage: (delta) => model.stepPage(delta),
      focus: () => scroller.focus({ preventScroll: true }),
    };
    session.viewer.set(controller);
    scroller.focus({ preventScroll: true });

    return () => {
      if (sizesFrame !== null) cancelAnimationFrame(sizesFrame);
      stopSizes();
      unsubscribe();
      resizes.disconnect();
      scroller.removeEventListener("scroll", onScroll);
      scroller.removeEventListener("wheel", onWheel);
      scroller.removeEventListener("copy", handleCopy);
      session.viewer.clear(controller);
      model.detach();
    };
  }, [model, doc, session, idleRelease]);

  // Search: go to the current match's page when it is out of sight, then, once its tile shows the
  // highlight, bring the highlight well into view. Both happen once per navSeq.
  // Each publication of a running search brings a longer list: pages already found keep their
  // entries, and a render for progress alone gives every tile the same highlights as before.
  const lastGroups = useRef<ReadonlyMap<number, TileHighlights> | undefined>(undefined);
  const groups = useMemo(() => {
    const next = groupMatches(search.matches, lastGroups.current);
    lastGroups.current = next;
    return next;
  }, [search.matches]);
  const highlights = useMemo(
    () => pageHighlights(groups, search.matches, search.current, search.navSeq),
    [groups, search.matches, search.current, search.navSeq],
  );
  const wentToPage = useRef(0);
  const scrolledToMatch = useRef(0);
  useEffect(() => {
    const match = search.current >= 0 ? search.matches[search.current] : undefined;
    const scroller = scrollerRef.current;
    if (!match || !scroller || wentToPage.current === search.navSeq) return;
    wentToPage.current = search.navSeq;
    const { layout } = model.getSnapshot();
    const index = match.page - 1;
    if (index < 0 || index >= layout.tops.length) return;
    if (pageOutsideViewport(layout.tops[index], layout.heights[index], scroller.scrollTop, scroller.clientHeight)) {
      model.goToPage(match.page);
    }
  }, [model, search.current, search.matches, search.navSeq]);

  const onCurrentMatch = useCallback(
    (element: HTMLElement, navSeq: number) => {
      const scroller = scrollerRef.current;
      if (!scroller || scrolledToMatch.current === navSeq || navSeq !== session.search.store.get().navSeq) return;
      scrolledToMatch.current = navSeq;
      const { dx, dy } = matchScrollDelta(element.getBoundingClientRect(), scroller.getBoundingClientRect());
      if (dx !== 0 || dy !== 0) model.scrollBy(dx, dy);
    },
    [model, session],
  );

  // Until a first picture has come (or failed), only the visible pages get tiles: the pages
  // around them would mount their layers and ask for their pages meanwhile, on this thread and in
  // the engine's worker, while the first picture is being drawn.
  const [pictureSettled, setPictureSettled] = useState(false);
  const onPictureSettled = useCallback(() => setPictureSettled(true), []);

  const { layout, ranges, pages } = snapshot;
  const tiled = ranges && (pictureSettled ? ranges.mounted : ranges.visible);
  const lastTiled = useRef<PageRange | null>(null);
  useEffect(() => {
    if (!tiled) return;
    if (lastTiled.current) idleRelease?.dropped(pagesLeaving(lastTiled.current, tiled));
    lastTiled.current = tiled;
  }, [idleRelease, tiled]);

  const tiles: ReactNode[] = [];
  if (tiled) {
    for (let i = tiled.first; i <= tiled.last; i++) {
      const page = pages[i];
      tiles.push(
        <PageTile
          key={page.key}
          doc={doc}
          entry={page.entry}
          pageNumber={i + 1}
          left={pageLeft(layout, i)}
          top={layout.tops[i]}
          width={layout.widths[i]}
          height={layout.heights[i]}
          cssScale={layout.cssScale}
          visible={inRange(ranges.visible, i)}
          darkPages={darkPages}
          hideMarkup={hideMarkup}
          hidden={hiddenAnnotations?.get(page.id)}
          highlights={highlights.get(i + 1) ?? null}
          onCurrentMatch={onCurrentMatch}
          onPictureSettled={pictureSettled ? undefined : onPictureSettled}
          renderLayers={renderPageLayers}
        />,
      );
    }
  }

  return (
    <div ref={scrollerRef} className="page-view" tabIndex={0} role="region" aria-label="Document">
      <div
        ref={contentRef}
        className="page-view-content"
        style={{ width: layout.contentWidth, height: layout.contentHeight }}
      >
        {tiles}
      </div>
    </div>
  );
}
