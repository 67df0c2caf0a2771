// One open document in one tab, with everything that belongs to it: the edited document, its
// search, the state and operations of its page view, its drop target and the display switches it
// is shown through. Views receive the session (SessionContext or props) and reach nothing else.
import type { EditableDocument } from "../document/editableDocument";
import { Store } from "../state/store";
import { DropTargetSlot } from "./dropTarget";
import { SearchController, type FrameScheduler } from "./searchController";
import type { DarkPagesState, DisplaySwitches, HideMarkupState } from "./switches";
import { initialViewerState, ViewerControllerSlot, type ViewerState } from "./viewerState";

export interface DocumentSessionOptions {
  /** Frames for publishing search results; animation frames by default. */
  readonly searchFrames?: FrameScheduler;
}

export class DocumentSession {
  /** Written by the session's mounted page view. */
  readonly viewerState = new Store<ViewerState>(initialViewerState);
  /** The operations of the session's mounted page view. */
  readonly viewer = new ViewerControllerSlot();
  readonly search: SearchController;
  /** Raised to ask the open search bar to focus its input and select its text. */
  readonly searchFocusRequests = new Store<{ readonly seq: number }>({ seq: 0 });
  readonly dropTarget = new DropTargetSlot();
  /** True while the session's thumbnail list is showing (the title bar shows page operations). */
  readonly thumbnailsShown = new Store<{ readonly shown: boolean }>({ shown: false });
  readonly darkPages: Store<DarkPagesState>;
  readonly hideMarkup: Store<HideMarkupState>;

  constructor(
    readonly document: EditableDocument,
    switches: DisplaySwitches,
    options: DocumentSessionOptions = {},
  ) {
    this.search = new SearchController(undefined, options.searchFrames);
    this.darkPages = switches.darkPages;
    this.hideMarkup = switches.hideMarkup;
  }

  /** The page being read, 1-based; 0 before the page view has reported one. */
  get currentPage(): number {
    return this.viewerState.get().page;
  }

  /** The page a new search starts from: the page being read, or 1 before the view reported one. */
  get searchFromPage(): number {
    return Math.max(1, this.currentPage);
  }

  get dirty(): boolean {
    return this.document.dirty;
  }

  subscribe(listener: () => void): () => void {
    return this.document.subscribe(listener);
  }

  /** Ends the session: its search stops and its document closes with every source. */
  async close(): Promise<void> {
    this.search.clearSearch();
    await this.document.close();
  }
}
