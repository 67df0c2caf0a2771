// What the sidebar needs from the document, the page view and the shell, stated structurally so that
// the real EditableDocument, stores and page operations satisfy it without the sidebar depending on
// their concrete classes.
import type { FileSource, OutlineNode, PageSize, RenderTask } from "../engine/types";

/** A read-and-write observable value; `Store` of the state module has this shape. */
export interface StoreLike<T extends object> {
  get(): T;
  set(partial: Partial<T>): void;
  subscribe(listener: () => void): () => void;
}

/** A page entry as the sidebar uses it: only its identity. */
export interface PageEntry {
  readonly id: string;
}

export interface PageSelectionValue {
  readonly ids: ReadonlySet<string>;
  readonly anchor: string | null;
}

export interface ThumbnailRequest {
  readonly promise: Promise<string>;
  cancel(): void;
}

export interface ThumbnailCacheApi {
  /** The cached picture URL for a key, or undefined. */
  get(key: string): string | undefined;
  request(key: string, render: (canvas: HTMLCanvasElement) => RenderTask): ThumbnailRequest;
}

export interface RenderRefOptions {
  readonly hidden?: ReadonlySet<string>;
  readonly hideMarkup?: boolean;
  readonly drawMarkup?: boolean;
}

/** The part of an EditableDocument the sidebar reads. */
export interface SidebarDocument<E extends PageEntry = PageEntry> {
  readonly pages: readonly E[];
  readonly selection: StoreLike<PageSelectionValue>;
  readonly thumbnails: ThumbnailCacheApi;
  subscribe(listener: () => void): () => void;
  getSnapshot(): unknown;
  sizeOf(entry: E): PageSize;
  lookKeyOf(entry: E): string;
  renderRef(
    entry: E,
    scale: number,
    canvas: HTMLCanvasElement,
    options?: RenderRefOptions,
  ): RenderTask;
  getOutline(): Promise<readonly OutlineNode[]>;
  whenPageSizesKnown(): Promise<void>;
}

/** `ViewerState` fields the sidebar reads. */
export interface ViewerStateValue {
  readonly page: number;
  readonly pageCount: number;
}

export interface ReadableStoreLike<T> {
  get(): T;
  subscribe(listener: () => void): () => void;
}

/** The page operations of the document module, as free functions over a document. */
export interface PageOperations<D> {
  rotatePages(doc: D, delta: number): unknown;
  deletePages(doc: D): unknown;
  insertBlankPage(doc: D): unknown;
  pickFilesAndInsert(doc: D): unknown;
  movePages(doc: D, ids: ReadonlySet<string>, gap: number): unknown;
  insertPagesFromFiles(doc: D, files: readonly FileSource[], gap?: number): unknown;
}
