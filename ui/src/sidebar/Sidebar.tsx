/**
 * The sidebar at the left of a session's document: page thumbnails or the document's contents.
 *
 * Mount it only while the tab is ready, keyed by the tab id and its document version, so it is
 * recreated when the tab or its document changes. It draws nothing while the settings say closed,
 * so it may stay mounted for a ready tab. While its thumbnail list shows it sets the session's
 * `thumbnailsShown` (the title bar shows its page-operation buttons) and registers the session's
 * drop target (the shell's file drops land in the list).
 */
import { useCallback, useSyncExternalStore } from "react";
import type { DocumentSession } from "../session/documentSession";
import type { PageCommands } from "../session/pageCommands";
import type { Store } from "../state/store";
import { useStore } from "../state/useStore";
import { ContentsTree } from "./ContentsTree";
import { ResizeHandle } from "./ResizeHandle";
import type { SidebarStateValue, SidebarTab } from "./sidebarState";
import { ThumbnailList } from "./ThumbnailList";
import { useOutline } from "./useDocument";
import "./sidebar.css";

export interface SidebarProps {
  readonly session: DocumentSession;
  /** The session's page operations; each runs through the edit guard. */
  readonly operations: PageCommands;
  /** Runs the tab's save in export mode (the page menu's "Export … as PDF…"). */
  onExport(): void;
  /** The window's sidebar settings (open, width, tab), shared by every tab. */
  readonly settings: Store<SidebarStateValue>;
}

export function Sidebar(props: SidebarProps) {
  const state = useStore(props.settings);
  if (!state.open) return null;
  return <OpenSidebar {...props} state={state} />;
}

function OpenSidebar(props: SidebarProps & { readonly state: SidebarStateValue }) {
  const { session, settings: store, state } = props;
  const viewer = session.viewerState;
  const subscribe = useCallback((onChange: () => void) => viewer.subscribe(onChange), [viewer]);
  const currentPage = useSyncExternalStore(subscribe, () => viewer.get().page);
  const goToPage = useCallback((page: number) => session.viewer.get()?.goToPage(page), [session]);
  const outline = useOutline(session.document);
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
          <ThumbnailList
            session={session}
            operations={props.operations}
            sidebarWidth={state.width}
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
