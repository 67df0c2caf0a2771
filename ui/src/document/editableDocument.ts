// The open document of one tab as the user edits it: a page list over one or more source engines
// (or blank pages), its bounded history, the page and markup selections, and the engine's page
// operations presented in edited order.
import { RenderCancelledError } from "../engine/errors";
import { refsToHide } from "../markup/pageMarkup";
import type { FileAnnotation, Matrix } from "../markup/types";
import type {
  DocumentInfo,
  EngineApi,
  EngineFactory,
  FileSource,
  OutlineNode,
  PageGeometry,
  PageSize,
  PageText,
  RenderOptions,
  RenderTask,
  TextBaseline,
  TextLayerTask,
} from "../engine/types";
import { Store } from "../state/store";
import {
  applyEdit,
  canRedo,
  canUndo,
  createHistory,
  isDirty,
  redoHistory,
  undoHistory,
  type EditHistory,
} from "./history";
import { keyOf, LookKeys } from "./keys";
import type { MarkupPainter } from "./markupPainter";
import {
  encryptedMainMessage,
  NoPageError,
  OPEN_SOURCE_FIRST,
  UnknownSourceError,
} from "./messages";
import { remapOutline } from "./outline";
import { searchPages, type SearchMatch, type SearchOptions } from "./search";
import {
  isQuarterTurned,
  MAIN_SOURCE,
  sourceEntries,
  type PageList,
  type PageRef,
} from "./pageRef";
import {
  EMPTY_PAGE_SELECTION,
  prunePageSelection,
  resolveMarkupSelection,
  type MarkupSelection,
  type PageSelection,
} from "./selection";
import { ThumbnailCache } from "./thumbnailCache";
import { pageViewTransform, scaleMatrix } from "./viewTransform";

/** One PDF file taking part in the document. */
export interface Source {
  readonly engine: EngineApi;
  readonly source: FileSource;
  /** The password the main file was opened with. */
  password?: string;
}

export interface MarkupSelectionState {
  readonly current: MarkupSelection;
}

export interface RenderRefOptions extends RenderOptions {
  /** Draw the entry's markup items over the base picture (default true). */
  readonly drawMarkup?: boolean;
}

export interface EditableDocumentOptions {
  /** Makes engines for inserted files; the real engine by default. */
  readonly createEngine?: EngineFactory;
  readonly thumbnails?: ThumbnailCache;
  /** Draws markup items over page pictures; without one, pictures show only the file's own. */
  readonly paintMarkup?: MarkupPainter;
}

type Listener = () => void;

const EMPTY_TEXT: PageText = { text: "", runs: [] };

export class EditableDocument {
  readonly selection = new Store<PageSelection>(EMPTY_PAGE_SELECTION);
  readonly markupSelection = new Store<MarkupSelectionState>({ current: null });
  readonly thumbnails: ThumbnailCache;

  private history: EditHistory;
  private readonly sources = new Map<string, Source>();
  private sourceCounter = 0;
  private listeners: Listener[] = [];
  private readonly lookKeys = new LookKeys();
  private info: Promise<DocumentInfo> | null = null;
  private outline: Promise<readonly OutlineNode[]> | null = null;
  private readonly createEngineFn?: EngineFactory;
  private readonly paintMarkup?: MarkupPainter;
  private closedFlag = false;
  private sizeListeners: Listener[] = [];
  private readonly stopSizeWatches: (() => void)[] = [];

  constructor(main: Source, options: EditableDocumentOptions = {}) {
    if (main.engine.pageCount <= 0) throw new Error(OPEN_SOURCE_FIRST);
    this.sources.set(MAIN_SOURCE, main);
    this.watchSizes(main);
    this.history = createHistory(sourceEntries(MAIN_SOURCE, main.engine.pageCount));
    this.thumbnails = options.thumbnails ?? new ThumbnailCache();
    this.createEngineFn = options.createEngine;
    this.paintMarkup = options.paintMarkup;
    // The edit guard reads the info; fetching it now lets the first edit answer at once.
    void this.editBlockedReason();
  }

  // ---- state and change ----

  get pages(): PageList {
    return this.history.present;
  }

  get main(): Source {
    return this.getSource(MAIN_SOURCE);
  }

  get dirty(): boolean {
    return isDirty(this.history);
  }

  get canUndo(): boolean {
    return canUndo(this.history);
  }

  get canRedo(): boolean {
    return canRedo(this.history);
  }

  get closed(): boolean {
    return this.closedFlag;
  }

  /** Applies a page-list change as one undoable step; returning the same list adds no step. */
  edit(change: (list: PageList) => PageList): void {
    this.replaceHistory(applyEdit(this.history, change));
  }

  undo(): void {
    this.replaceHistory(undoHistory(this.history));
  }

  redo(): void {
    this.replaceHistory(redoHistory(this.history));
  }

  // Bound, so both can be handed to useSyncExternalStore as they are.
  subscribe = (listener: Listener): (() => void) => {
    this.listeners = [...this.listeners, listener];
    return () => {
      this.listeners = this.listeners.filter((l) => l !== listener);
    };
  };

  getSnapshot = (): EditHistory => this.history;

  /** Registers an inserted file; answers its source id. */
  addSource(source: Source): string {
    this.sourceCounter += 1;
    const id = `src${this.sourceCounter}`;
    this.sources.set(id, source);
    this.watchSizes(source);
    return id;
  }

  /**
   * Calls the listener whenever pages of any source got their real sizes in place of estimates
   * (see sizeOf); the page list itself is unchanged.
   */
  onPageSizes(listener: Listener): () => void {
    this.sizeListeners = [...this.sizeListeners, listener];
    return () => {
      this.sizeListeners = this.sizeListeners.filter((l) => l !== listener);
    };
  }

  private watchSizes(source: Source): void {
    this.stopSizeWatches.push(
      source.engine.onPageSizes(() => {
        for (const listener of this.sizeListeners) listener();
      }),
    );
  }

  getSource(id: string): Source {
    const source = this.sources.get(id);
    if (!source) throw new UnknownSourceError(id);
    return source;
  }

  /** A fresh, closed engine for a file to insert. */
  async createEngine(): Promise<EngineApi> {
    if (this.createEngineFn) return this.createEngineFn();
    // Loaded on demand so the document model itself does not pull in the rendering engine.
    const { createDocumentEngine } = await import("../engine");
    return createDocumentEngine();
  }

  /** The encrypted-file message when the main file may not be changed, else null. */
  async editBlockedReason(): Promise<string | null> {
    try {
      const info = await this.getInfo();
      return info.encrypted ? encryptedMainMessage(this.main.source.name) : null;
    } catch {
      return null;
    }
  }

  async open(): Promise<never> {
    throw new Error(OPEN_SOURCE_FIRST);
  }

  async close(): Promise<void> {
    if (this.closedFlag) return;
    this.closedFlag = true;
    const sources = [...this.sources.values()];
    for (const source of sources) delete source.password;
    this.thumbnails.clear();
    this.sources.clear();
    this.listeners = [];
    this.sizeListeners = [];
    for (const stop of this.stopSizeWatches.splice(0)) stop();
    const results = await Promise.allSettled(sources.map(async (s) => s.engine.close()));
    for (const result of results) {
      if (result.status === "rejected") {
        console.error("[document] closing a source failed", result.reason);
      }
    }
  }

  // ---- page access by number (1-based, edited order) ----

  get pageCount(): number {
    return this.pages.length;
  }

  ref(n: number): PageRef {
    const entry = Number.isInteger(n) ? this.pages[n - 1] : undefined;
    if (!entry) throw new NoPageError(n);
    return entry;
  }

  pageKey(n: number): string {
    return keyOf(this.ref(n));
  }

  getPageSize(n: number): PageSize {
    return this.sizeOf(this.ref(n));
  }

  async whenPageSizesKnown(): Promise<void> {
    await Promise.all([...this.sources.values()].map((s) => s.engine.whenPageSizesKnown()));
  }

  /** The rotation argument is ignored: the entry's own rotation applies. */
  renderPage(
    n: number,
    scale: number,
    canvas: HTMLCanvasElement,
    _rotation?: number,
    options?: RenderRefOptions,
  ): RenderTask {
    return this.renderRef(this.ref(n), scale, canvas, options);
  }

  getAnnotations(n: number): Promise<readonly FileAnnotation[]> {
    return this.annotationsOf(this.ref(n));
  }

  getPageGeometry(n: number): Promise<PageGeometry> {
    return this.geometryOf(this.ref(n));
  }

  getTextContent(n: number): Promise<PageText> {
    return this.textOf(this.ref(n));
  }

  async getTextBaselines(n: number): Promise<readonly TextBaseline[]> {
    const entry = this.ref(n);
    if (entry.kind === "blank") return [];
    return this.getSource(entry.source).engine.getTextBaselines(entry.index + 1);
  }

  renderTextLayer(n: number, scale: number, container: HTMLElement): TextLayerTask {
    const entry = this.ref(n);
    if (entry.kind === "blank") {
      container.replaceChildren();
      return { promise: Promise.resolve(), runElements: [], update: () => {}, cancel: () => {} };
    }
    const { engine } = this.getSource(entry.source);
    return engine.renderTextLayer(entry.index + 1, scale, container, entry.rotation);
  }

  /** Searches the edited list in order; pages whose text fails are skipped. */
  async search(query: string, options: SearchOptions = {}): Promise<readonly SearchMatch[]> {
    const list = this.pages;
    return searchPages(list.length, (page) => this.textOf(list[page - 1]), query, options);
  }

  /** The main file's outline with page numbers of the edited list. */
  async getOutline(): Promise<readonly OutlineNode[]> {
    if (!this.outline) {
      const pending = Promise.resolve(this.main.engine.getOutline());
      this.outline = pending;
      pending.catch(() => {
        if (this.outline === pending) this.outline = null;
      });
    }
    return remapOutline(await this.outline, this.pages);
  }

  getInfo(): Promise<DocumentInfo> {
    if (!this.info) {
      const pending = Promise.resolve(this.main.engine.getInfo());
      this.info = pending;
      pending.catch(() => {
        if (this.info === pending) this.info = null;
      });
    }
    return this.info;
  }

  // ---- page access by entry ----

  /** Displayed size in points: the entry's rotation applied. */
  sizeOf(entry: PageRef): PageSize {
    const size =
      entry.kind === "blank"
        ? { width: entry.width, height: entry.height }
        : this.getSource(entry.source).engine.getPageSize(entry.index + 1);
    return isQuarterTurned(entry.rotation) ? { width: size.height, height: size.width } : size;
  }

  async geometryOf(entry: PageRef): Promise<PageGeometry> {
    if (entry.kind === "blank") {
      return { view: [0, 0, entry.width, entry.height], rotate: 0, userUnit: 1 };
    }
    return this.getSource(entry.source).engine.getPageGeometry(entry.index + 1);
  }

  async transformOf(entry: PageRef): Promise<Matrix> {
    const geometry = await this.geometryOf(entry);
    return pageViewTransform(geometry, geometry.rotate + entry.rotation);
  }

  /** File annotations the engine must not draw: removed ones and those replaced by items. */
  replacedOf(entry: PageRef): ReadonlySet<string> {
    return refsToHide(entry);
  }

  async annotationsOf(entry: PageRef): Promise<readonly FileAnnotation[]> {
    if (entry.kind === "blank") return [];
    return this.getSource(entry.source).engine.getAnnotations(entry.index + 1);
  }

  keyOf(entry: PageRef): string {
    return keyOf(entry);
  }

  lookKeyOf(entry: PageRef): string {
    return this.lookKeys.lookKeyOf(entry);
  }

  renderRef(
    entry: PageRef,
    scale: number,
    canvas: HTMLCanvasElement,
    options: RenderRefOptions = {},
  ): RenderTask {
    let cancelled = false;
    let base: RenderTask | null = null;
    const run = async (): Promise<void> => {
      if (entry.kind === "source") {
        const { engine } = this.getSource(entry.source);
        const hidden = new Set([...this.replacedOf(entry), ...(options.hidden ?? [])]);
        base = engine.renderPage(entry.index + 1, scale, canvas, entry.rotation, {
          hidden,
          hideMarkup: options.hideMarkup,
          unseen: options.unseen,
        });
        await base.promise;
      } else {
        paintBlank(canvas, this.sizeOf(entry), scale);
      }
      const items = entry.markup?.items ?? [];
      if (options.drawMarkup === false || options.hideMarkup || items.length === 0) return;
      const painter = this.paintMarkup;
      if (!painter) return;
      if (cancelled) throw new RenderCancelledError();
      const geometry = await this.geometryOf(entry);
      if (cancelled) throw new RenderCancelledError();
      const rotation = geometry.rotate + entry.rotation;
      const matrix = scaleMatrix(
        pageViewTransform(geometry, rotation),
        drawnScale(geometry, rotation, scale, canvas),
      );
      const context = canvas.getContext("2d");
      if (!context) return;
      await painter(context, items, matrix);
      if (cancelled) throw new RenderCancelledError();
    };
    const promise = run();
    return {
      promise,
      cancel: () => {
        cancelled = true;
        (base as RenderTask | null)?.cancel();
      },
    };
  }

  // ---- internals ----

  private textOf(entry: PageRef): Promise<PageText> {
    if (entry.kind === "blank") return Promise.resolve(EMPTY_TEXT);
    try {
      return this.getSource(entry.source).engine.getTextContent(entry.index + 1);
    } catch (error) {
      return Promise.reject(error);
    }
  }

  private replaceHistory(next: EditHistory): void {
    if (next === this.history) return;
    this.history = next;
    const present = next.present;
    const selection = this.selection.get();
    const pruned = prunePageSelection(selection, present);
    if (pruned !== selection) this.selection.set(pruned);
    const markup = this.markupSelection.get().current;
    if (markup && !resolveMarkupSelection(present, markup)) {
      this.markupSelection.set({ current: null });
    }
    for (const listener of [...this.listeners]) listener();
  }
}

function paintBlank(canvas: HTMLCanvasElement, size: PageSize, scale: number): void {
  canvas.width = Math.max(1, Math.floor(size.width * scale));
  canvas.height = Math.max(1, Math.floor(size.height * scale));
  const context = canvas.getContext("2d", { alpha: false });
  if (!context) return;
  context.fillStyle = "#ffffff";
  context.fillRect(0, 0, canvas.width, canvas.height);
}

/**
 * The scale the base picture was actually drawn at: the engine shrinks very large pages, and the
 * markup must land on the shrunken picture.
 */
function drawnScale(
  geometry: PageGeometry,
  rotation: number,
  scale: number,
  canvas: HTMLCanvasElement,
): number {
  const [x0, y0, x1, y1] = geometry.view;
  const u = geometry.userUnit > 0 ? geometry.userUnit : 1;
  const width = (isQuarterTurned(rotation) ? Math.abs(y1 - y0) : Math.abs(x1 - x0)) * u;
  if (width <= 0 || canvas.width >= Math.floor(width * scale)) return scale;
  return canvas.width / width;
}
