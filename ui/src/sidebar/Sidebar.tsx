/**
 * The sidebar at the left of the active document: page thumbnails or the document's contents.
 *
 * Mount it only while the active tab is ready, keyed by the tab id and its document version, so it
 * is recreated when the tab or its document changes. It draws nothing while `sidebarState.open` is
 * false, so it may stay mounted for a ready tab. While its thumbnail list shows it sets
 * `sidebarThumbnails` (the title bar shows its page-operation buttons) and registers the drop
 * target of `dropTarget.ts` (`trackFileDrag`, `endFileDrag`, `dropGapAt` for the shell's file drops).
 */
import { useCallback, useSyncExternalStore } from "react";
import type { Store } from "../state/store";
import { useStore } from "../state/useStore";
import { viewerController, viewerState, type ViewerController } from "../state/viewer";
import { ContentsTree } from "./ContentsTree";
import type {
  PageEntry,
  PageOperations,
  ReadableStoreLike,
  SidebarDocument,
  ViewerStateValue,
} from "./documentApi";
import { ResizeHandle } from "./ResizeHandle";
import {
  sidebarState as sharedSidebarState,
  type SidebarStateValue,
  type SidebarTab,
} from "./sidebarState";
import { ThumbnailList } from "./ThumbnailList";
import { useOutline } from "./useDocument";
import "./sidebar.css";

export interface SidebarProps<E extends PageEntry, D extends SidebarDocument<E>> {
  /** The active tab's document (an `EditableDocument`). */
  readonly doc: D;
  /** The document module's page operations; each runs through the edit guard. */
  readonly operations: PageOperations<D>;
  /** Runs the active tab's save in export mode (the page menu's "Export … as PDF…"). */
  onExport(): void;
  /** The shell's hide-markup switch: thumbnails show no markup while it is on. */
  readonly markupHidden: boolean;
  /** Defaults to the shared `sidebarState`. */
  readonly state?: Store<SidebarStateValue>;
  /** Defaults to the shared `viewerState`. */
  readonly viewer?: ReadableStoreLike<ViewerStateValue>;
  /** Defaults to `goToPage` of the `viewerController` slot. */
  goToPage?(page: number): void;
}

function slotGoToPage(page: number): void {
  const controller: ViewerController | null = viewerController.get();
  controller?.goToPage(page);
}

export function Sidebar<E extends PageEntry, D extends SidebarDocument<E>>(
  props: SidebarProps<E, D>,
) {
  const store = props.state ?? sharedSidebarState;
  const state = useStore(store);
  if (!state.open) return null;
  return <OpenSidebar {...props} store={store} settings={state} />;
}

function OpenSidebar<E extends PageEntry, D extends SidebarDocument<E>>(
  props: SidebarProps<E, D> & {
    readonly store: Store<SidebarStateValue>;
    readonly settings: SidebarStateValue;
  },
) {
  const { doc, store, settings: state } = props;
  const viewer = props.viewer ?? viewerState;
  const subscribe = useCallback((onChange: () => void) => viewer.subscribe(onChange), [viewer]);
  const currentPage = useSyncExternalStore(subscribe, () => viewer.get().page);
  const goToPage = props.goToPage ?? slotGoToPage;
  const outline = useOutline(doc);
  const hasOutline = outline.length > 0;
  const tab: SidebarTab = hasOutline && state.tab === "contents" ? "contents" : "thumbnails";

  return (
    <aside className="sidebar" aria-label="Sidebar" style={{ width: state.width }}>
      {hasOutline && (
        <div className="sidebar-tabs" role="tablist">
          <TabButton
            label="Thumbnails"
            selected={tab === "thumbnails"}
            onSelect={() => store.set({ tab: "thumbnails" })}
          />
          <TabButton
            label="Contents"
            selected={tab === "contents"}
            onSelect={() => store.set({ tab: "contents" })}
          />
        </div>
      )}
      <div className="sidebar-body">
        {tab === "contents" ? (
          <ContentsTree outline={outline} goToPage={goToPage} />
        ) : (
          <ThumbnailList<E, D>
            doc={doc}
            operations={props.operations}
            sidebarWidth={state.width}
            markupHidden={props.markupHidden}
            currentPage={currentPage}
            goToPage={goToPage}
            onExport={props.onExport}
          />
        )}
      </div>
      <ResizeHandle width={state.width} setWidth={(width) => store.set({ width })} />
    </aside>
  );
}

function TabButton(props: { label: string; selected: boolean; onSelect(): void }) {
  return (
    <button
      type="button"
      role="tab"
      aria-selected={props.selected}
      className={props.selected ? "sidebar-tab selected" : "sidebar-tab"}
      onClick={props.onSelect}
    >
      {props.label}
    </button>
  );
}
