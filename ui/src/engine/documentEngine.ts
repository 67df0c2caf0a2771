// DocumentEngine: one opened PDF file, read lazily through byte ranges, over the shared engine worker.
import { fileAnnotationFrom, type EngineAnnotation } from "../markup/fileAnnotation";
import { MARKUP_SUBTYPES, type FileAnnotation } from "../markup/types";
import { textBaselines } from "./baselines";
import { BoundedCache } from "./boundedCache";
import { InvalidDocumentError, NO_DOCUMENT, PasswordRequiredError, RenderCancelledError } from "./errors";
import { outlineFrom, type EngineOutlineEntry } from "./outline";
import { fromWire } from "./pageTextWire";
import {
  pdfjs,
  resourceUrl,
  sharedWorker,
  leaseTextHelperWorker,
  type EngineRenderTask,
  type PDFDocumentLoadingTask,
  type PDFDocumentProxy,
  type PDFPageProxy,
  type PageTextsAnswer,
  type PageTextsDocument,
  type PDFWorker,
  type OpenParameters,
  type WorkerLease,
} from "./pdfjs";
import { FileRangeTransport, RANGE_CHUNK_SIZE } from "./rangeTransport";
import { extractText, type ExtractedText } from "./textExtraction";
import { TextPass } from "./textPass";
import { TextStore, type DocumentTexts } from "./textStore";
import { buildTextLayer } from "./textLayer";
import { estimatedSizes } from "./pageSizes";
import { WhenIdle } from "./whenIdle";
import { afterNextFrame } from "./nextFrame";
import { markNextFrame, markOnce } from "../state/launchMarks";
import type { RawItem } from "./textItems";
import type {
  DocumentInfo,
  EngineApi,
  FileSource,
  OpenOptions,
  OutlineNode,
  PageGeometry,
  PageSize,
  PageText,
  RenderOptions,
  RenderTask,
  TextBaseline,
  TextLayerTask,
} from "./types";

export type EnginePage = PDFPageProxy;

/** Bitmaps never exceed this many pixels (4096 × 4096). */
export const MAX_BITMAP_PIXELS = 16777216;
/**
 * Pages whose text details (items, glyph positions, styles) the text layers keep; only pages on or
 * near the screen need them, and a page further back reads them again. Search keeps its own texts.
 */
export const TEXT_CACHE_PAGES = 64;
/**
 * Pages whose drawing data (operator lists, images) the engine keeps after drawing them, or after a
 * drawing that was cancelled; a page drawn earlier than the last this many gives it back and is
 * prepared again when drawn next.
 */
export const DRAWN_PAGES_KEPT = 24;
/**
 * Once the engine has neither drawn nor loaded a page for this long, it gives back what it keeps
 * for the whole document (fonts, shared images, parsed page data in its worker): a reading pass
 * over many pages leaves those behind, and they come back on demand.
 */
export const ENGINE_IDLE_MS = 10000;
const MEASURE_BATCH = 64;
/**
 * From this many pages on, the text pass opens the document a second time in a second worker that
 * reads pages beside the document's own, so two cores extract text at once.
 */
export const TEXT_HELPER_MIN_PAGES = 64;
/**
 * Measuring the other pages waits for the first drawing to end and reach the screen, or this long
 * when none is asked for.
 */
export const MEASURE_DELAY_MS = 2000;

/** The page text together with what the text layer needs. */
export interface PageTextContent extends ExtractedText {
  readonly styles: Record<string, unknown>;
  readonly lang: string | null;
}

function messageOf(err: unknown): string {
  return err instanceof Error ? err.message : String(err);
}

function translateOpenError(err: unknown): Error {
  const e = err as { name?: string; code?: number } | null;
  if (e?.name === "PasswordException") {
    return new PasswordRequiredError(e.code === pdfjs.PasswordResponses.INCORRECT_PASSWORD);
  }
  if (e?.name === "InvalidPDFException") return new InvalidDocumentError();
  if (err instanceof PasswordRequiredError || err instanceof InvalidDocumentError) return err;
  return new InvalidDocumentError(messageOf(err));
}

function sizeOf(page: PDFPageProxy): PageSize {
  const viewport = page.getViewport({ scale: 1 });
  return { width: viewport.width, height: viewport.height };
}

function normalizeRotation(degrees: number): number {
  return ((Math.round(degrees) % 360) + 360) % 360;
}

function loadDocument(
  transport: FileRangeTransport,
  password: string | undefined,
  worker: PDFWorker,
  textOnly = false,
): PDFDocumentLoadingTask {
  const params: OpenParameters = {
    korviaTextOnly: textOnly,
    range: transport,
    password,
    rangeChunkSize: RANGE_CHUNK_SIZE,
    disableStream: true,
    disableAutoFetch: false,
    enableXfa: false,
    stopAtErrors: false,
    isEvalSupported: false,
    worker,
    verbosity: pdfjs.VerbosityLevel.ERRORS,
    cMapUrl: resourceUrl("cmaps"),
    cMapPacked: true,
    standardFontDataUrl: resourceUrl("standard_fonts"),
    iccUrl: resourceUrl("iccs"),
    wasmUrl: resourceUrl("wasm"),
  };
  return pdfjs.getDocument(params);
}

async function pageTextOf(page: PDFPageProxy): Promise<PageTextContent> {
  const content = await page.getTextContent({ includeMarkedContent: true });
  const extracted = extractText(content.items as unknown as RawItem[]);
  return { ...extracted, styles: content.styles as Record<string, unknown>, lang: content.lang ?? null };
}

/**
 * The identity under which a document's texts are kept: the content key, which covers only the
 * first MiB and the size, together with the engine's fingerprints of the file (its /ID or a hash).
 */
function textKeyOf(source: FileSource, doc: PDFDocumentProxy): string {
  return [source.key, ...doc.fingerprints.filter((f): f is string => typeof f === "string")].join(" ");
}

/** Page texts of every document opened in this session (see TextStore for why in memory). */
const sessionTexts = new TextStore();

export interface DocumentEngineOptions {
  /** Where page texts are kept across documents; the session's store by default. */
  readonly texts?: TextStore;
  /** How long the engine waits without work before giving back what it keeps; ENGINE_IDLE_MS by default. */
  readonly idleMs?: number;
  /** A hold on the second worker long documents read part of their text with; the shared text helper by default. */
  readonly textHelper?: () => WorkerLease;
}

export class DocumentEngine implements EngineApi {
  #task: PDFDocumentLoadingTask | null = null;
  #doc: PDFDocumentProxy | null = null;
  #used = false;
  /** Sizes of the pages loaded so far; the others are estimated from them. */
  #measured: (PageSize | undefined)[] = [];
  #sizes: readonly PageSize[] = [];
  readonly #sizeListeners = new Set<() => void>();
  #sizesChangedTimer: ReturnType<typeof setTimeout> | null = null;
  #sizesKnown: Promise<void> = Promise.resolve();
  readonly #pages = new Map<number, Promise<PDFPageProxy>>();
  readonly #text = new BoundedCache<number, PageTextContent>(TEXT_CACHE_PAGES);
  readonly #annotations = new Map<number, Promise<FileAnnotation[]>>();
  /** Pages drawn or being drawn, least recently begun first. */
  readonly #drawn = new Map<number, PDFPageProxy>();
  readonly #store: TextStore;
  #texts: DocumentTexts | null = null;
  #pass: TextPass | null = null;
  /** Set once a drawing has asked for the pass; it begins after that picture's frame. */
  #passStart: Promise<void> | null = null;
  #source: FileSource | null = null;
  #password: string | undefined;
  /** The second opening of the document that reads part of the text, while the pass runs. */
  #helperTask: PDFDocumentLoadingTask | null = null;
  #helperLease: WorkerLease | null = null;
  readonly #helperWorker: () => WorkerLease;
  readonly #idle: WhenIdle;

  constructor(options: DocumentEngineOptions = {}) {
    this.#store = options.texts ?? sessionTexts;
    this.#helperWorker = options.textHelper ?? leaseTextHelperWorker;
    this.#idle = new WhenIdle(() => this.#letGo(), options.idleMs ?? ENGINE_IDLE_MS);
  }

  /** Opens the file; settles once page 1 is loaded. An instance opens one document only. */
  async open(source: FileSource, options: OpenOptions = {}): Promise<void> {
    if (this.#used) throw new Error("This engine has already opened a document.");
    this.#used = true;
    let doc: PDFDocumentProxy;
    try {
      markOnce("open-start");
      const transport = await FileRangeTransport.create(source);
      markOnce("transport-ready");
      const task = loadDocument(transport, options.password, sharedWorker());
      this.#task = task;
      doc = await task.promise;
      markOnce("document-loaded");
      if (this.#task !== task) throw new Error("The document was closed while it was opening.");
      this.#doc = doc;
      this.#measured = new Array<PageSize | undefined>(doc.numPages);
      await this.getPage(1);
      markOnce("page1-loaded");
      this.#sizes = estimatedSizes(this.#measured);
    } catch (err) {
      throw translateOpenError(err);
    }
    this.#source = source;
    this.#password = options.password;
    this.#texts = this.#store.documentTexts(textKeyOf(source, doc), doc.numPages);
    this.#sizesKnown = this.#afterFirstDraw().then(() => this.#measureAll(doc));
  }

  /**
   * Settles once a page has been drawn and had a frame to reach the screen (or MEASURE_DELAY_MS
   * passed), so that the work every page costs neither queues in the worker ahead of the first
   * picture nor holds back, on this thread, the frame that shows it.
   */
  #afterFirstDraw(): Promise<void> {
    return new Promise((resolve) => {
      const timer = setTimeout(() => this.#firstDrawn(), MEASURE_DELAY_MS);
      this.#firstDrawn = () => {
        clearTimeout(timer);
        this.#firstDrawn = () => undefined;
        resolve();
      };
    });
  }

  #firstDrawn: () => void = () => undefined;

  /**
   * Settles once the document's first drawing has ended, however it ended, and a frame has passed;
   * null until one is asked for. Drawings asked for meanwhile (the other pages in view) wait for
   * it, so the worker gives the first picture its whole time instead of sharing it out, and their
   * start on this thread does not delay the frame that shows it.
   */
  #firstDrawing: Promise<void> | null = null;
  /** The page of the first drawing while it, or the frame after it, is pending; null otherwise. */
  #firstDrawingPage: number | null = null;

  // Pages are measured a batch at a time, so that the first renders are not queued behind
  // thousands of page loads in the worker. Each loaded page brings its size (see getPage); a page
  // that cannot be loaded keeps its estimate.
  async #measureAll(doc: PDFDocumentProxy): Promise<void> {
    for (let start = 2; start <= doc.numPages; start += MEASURE_BATCH) {
      if (this.#doc !== doc) return;
      const end = Math.min(doc.numPages, start + MEASURE_BATCH - 1);
      await Promise.all(
        Array.from({ length: end - start + 1 }, (_, i) => this.getPage(start + i).catch(() => undefined)),
      );
    }
    this.#publishSizes(doc);
  }

  /** A loaded page's size replaces its estimate; listeners hear of it once per turn of the event loop. */
  #learnSize(doc: PDFDocumentProxy, n: number, page: PDFPageProxy): void {
    if (this.#doc !== doc || this.#measured[n - 1]) return;
    this.#measured[n - 1] = sizeOf(page);
    if (this.#sizesChangedTimer !== null) return;
    this.#sizesChangedTimer = setTimeout(() => this.#publishSizes(doc), 0);
  }

  #publishSizes(doc: PDFDocumentProxy): void {
    if (this.#sizesChangedTimer !== null) clearTimeout(this.#sizesChangedTimer);
    this.#sizesChangedTimer = null;
    if (this.#doc !== doc) return;
    const next = estimatedSizes(this.#measured);
    const old = this.#sizes;
    this.#sizes = next;
    const changed = next.some((size, i) => size.width !== old[i]?.width || size.height !== old[i]?.height);
    if (changed) for (const listener of [...this.#sizeListeners]) listener();
  }

  onPageSizes(listener: () => void): () => void {
    this.#sizeListeners.add(listener);
    return () => this.#sizeListeners.delete(listener);
  }

  get pageCount(): number {
    return this.#doc ? this.#doc.numPages : 0;
  }

  whenPageSizesKnown(): Promise<void> {
    return this.#sizesKnown;
  }

  #openDoc(): PDFDocumentProxy {
    if (!this.#doc) throw new Error(NO_DOCUMENT);
    return this.#doc;
  }

  #checkPage(n: number): PDFDocumentProxy {
    const doc = this.#openDoc();
    if (!Number.isInteger(n) || n < 1 || n > doc.numPages) throw new RangeError(`No page ${n}`);
    return doc;
  }

  /** The engine's page handle (cached; a failed load is retried by the next call). */
  getPage(n: number): Promise<PDFPageProxy> {
    let doc: PDFDocumentProxy;
    try {
      doc = this.#checkPage(n);
    } catch (err) {
      return Promise.reject(err);
    }
    this.#idle.touch();
    const cached = this.#pages.get(n);
    if (cached) return cached;
    const first = this.#firstDrawing;
    if (first && this.#firstDrawingPage !== null && this.#firstDrawingPage !== n) {
      // Other pages (the markup, geometry and annotations of the tiles around the first one) are
      // loaded once the first picture is on the screen, so that the worker and this thread give it
      // their whole time.
      return first.then(() => this.getPage(n));
    }
    const promise = doc.getPage(n);
    this.#pages.set(n, promise);
    promise.then(
      (page) => this.#learnSize(doc, n, page),
      () => {
        if (this.#pages.get(n) === promise) this.#pages.delete(n);
      },
    );
    return promise;
  }

  getPageSize(n: number): PageSize {
    this.#checkPage(n);
    return this.#sizes[n - 1];
  }

  async getPageGeometry(n: number): Promise<PageGeometry> {
    const page = await this.getPage(n);
    const [x0, y0, x1, y1] = page.view;
    return { view: [x0, y0, x1, y1], rotate: page.rotate, userUnit: page.userUnit || 1 };
  }

  renderPage(
    n: number,
    scale: number,
    canvas: HTMLCanvasElement,
    extraRotation = 0,
    options: RenderOptions = {},
  ): RenderTask {
    let cancelled = false;
    let engineTask: EngineRenderTask | null = null;
    this.#idle.begin();
    const first = this.#firstDrawing;
    const promise = (async () => {
      if (first) {
        await first;
        if (cancelled) throw new RenderCancelledError();
      }
      markOnce("draw-start");
      const page = await this.getPage(n);
      const hide = new Set(options.hidden ?? []);
      if (options.hideMarkup) {
        for (const a of await this.getAnnotations(n)) if (MARKUP_SUBTYPES.has(a.subtype)) hide.add(a.ref);
      }
      if (cancelled) throw new RenderCancelledError();
      // Counted from the start: a drawing cancelled once its operator list has come (a page
      // scrolled past) leaves that list on the page just as a finished one does.
      this.#keepDrawn(n, page);
      const doc = this.#openDoc();
      const rotation = normalizeRotation(page.rotate + extraRotation);
      let viewport = page.getViewport({ scale, rotation });
      const area = viewport.width * viewport.height;
      if (area > MAX_BITMAP_PIXELS) {
        viewport = page.getViewport({ scale: scale * Math.sqrt(MAX_BITMAP_PIXELS / area), rotation });
      }
      // A canvas nobody sees yet is drawn on directly: a canvas of its own would cost a page-sized
      // bitmap and a copy of it, on every page's first picture.
      const offscreen = options.unseen ? canvas : document.createElement("canvas");
      offscreen.width = Math.max(1, Math.floor(viewport.width));
      offscreen.height = Math.max(1, Math.floor(viewport.height));
      try {
        const context = offscreen.getContext("2d", { alpha: false });
        if (!context) throw new Error("The page could not get a drawing surface.");
        const storage = doc.annotationStorage;
        for (const ref of hide) storage.setValue(ref, { noView: true });
        try {
          engineTask = page.render({
            canvas: offscreen,
            canvasContext: context,
            viewport,
            background: "#ffffff",
            annotationMode: pdfjs.AnnotationMode.ENABLE_STORAGE,
          });
        } finally {
          for (const ref of hide) storage.remove(ref);
        }
        try {
          await engineTask.promise;
          markOnce("draw-rendered");
        } catch (err) {
          if ((err as { name?: string } | null)?.name === "RenderingCancelledException") {
            throw new RenderCancelledError();
          }
          throw err;
        }
        if (cancelled) throw new RenderCancelledError();
        if (offscreen !== canvas) {
          canvas.width = offscreen.width;
          canvas.height = offscreen.height;
          const target = canvas.getContext("2d", { alpha: false });
          if (!target) throw new Error("The page could not get a drawing surface.");
          target.drawImage(offscreen, 0, 0);
        }
        markOnce("page-drawn");
        markNextFrame("page-frame");
      } finally {
        if (offscreen !== canvas) {
          offscreen.width = 0;
          offscreen.height = 0;
        }
      }
    })();
    // The first drawing's frame is waited for once, however that drawing ends: the other pages
    // are drawn and measured after it, and the text pass starts after it when it brought a picture.
    const frame = () => afterNextFrame();
    const ownFrame = first ? null : promise.then(frame, frame);
    if (ownFrame) {
      this.#firstDrawingPage = n;
      this.#firstDrawing = ownFrame.then(() => {
        this.#firstDrawingPage = null;
        this.#firstDrawn();
      });
    }
    promise.then(
      () => {
        // A page is on screen: the text is read meanwhile, for searching, once the picture has
        // had its frame.
        this.#passStart ??= (ownFrame ?? afterNextFrame()).then(() => this.#startTextPass());
      },
      () => undefined,
    );
    promise.finally(() => this.#idle.end()).catch(() => undefined);
    return {
      promise,
      cancel() {
        cancelled = true;
        engineTask?.cancel();
      },
    };
  }

  #keepDrawn(n: number, page: PDFPageProxy): void {
    this.#drawn.delete(n);
    this.#drawn.set(n, page);
    for (const [old, oldPage] of this.#drawn) {
      if (this.#drawn.size <= DRAWN_PAGES_KEPT) break;
      this.#drawn.delete(old);
      // Refused while the page is drawing; the engine then releases it when that drawing ends.
      oldPage.cleanup();
    }
  }

  /** Refused (and tried again after the next pause) while a page is drawing. */
  async #letGo(): Promise<void> {
    const doc = this.#doc;
    if (!doc) return;
    await doc.cleanup();
    if (this.#doc === doc) this.#drawn.clear();
  }

  getAnnotations(n: number): Promise<FileAnnotation[]> {
    try {
      this.#checkPage(n);
    } catch (err) {
      return Promise.reject(err);
    }
    const cached = this.#annotations.get(n);
    if (cached) return cached;
    const promise = (async () => {
      const page = await this.getPage(n);
      const data = (await page.getAnnotations({ intent: "display" })) as EngineAnnotation[];
      return data.map((a) => fileAnnotationFrom(a, page.rotate)).filter((a): a is FileAnnotation => a !== null);
    })();
    this.#annotations.set(n, promise);
    promise.catch(() => {
      if (this.#annotations.get(n) === promise) this.#annotations.delete(n);
    });
    return promise;
  }

  /** The extracted text with the processed items, lines and spaces the text layer needs. */
  getTextDetails(n: number): Promise<PageTextContent> {
    try {
      this.#checkPage(n);
    } catch (err) {
      return Promise.reject(err);
    }
    return this.#text.get(n, async () => {
      const details = await pageTextOf(await this.getPage(n));
      this.#texts?.put(n, details.pageText);
      return details;
    });
  }

  /** The page's text: kept from earlier, from the text pass, or extracted here. */
  async getTextContent(n: number): Promise<PageText> {
    this.#checkPage(n);
    const kept = this.#texts?.get(n);
    if (kept) return kept;
    this.#startTextPass();
    const pass = this.#pass;
    if (pass && !pass.stopped) {
      try {
        return await pass.text(n);
      } catch {
        // The pass could not read it (or stopped): the page's own extraction below decides.
      }
    }
    return (await this.getTextDetails(n)).pageText;
  }

  /** Settles once the background pass has read every page's text, or stopped; at once without one. */
  whenTextRead(): Promise<void> {
    if (this.#pass) return this.#pass.done;
    return this.#passStart ? this.#passStart.then(() => this.#pass?.done) : Promise.resolve();
  }

  /**
   * Reads every page's text not kept yet, once per opened document, many pages per message to the
   * worker and without the page handles drawing needs.
   */
  #startTextPass(): void {
    const texts = this.#texts;
    if (!texts || this.#pass || texts.complete) return;
    const doc = this.#openDoc() as PDFDocumentProxy & PageTextsDocument;
    const pass = new TextPass(texts, (pages) =>
      this.#readTexts((indices) => doc.korviaPageTexts(indices, true), pages),
    );
    this.#pass = pass;
    pass.start();
    // The helper starts with the pass (once the first picture has reached the screen, or a search
    // asked first), so that its start (its script, compiling the engine's code, its own opening
    // of the document) is mostly over by the time someone searches.
    if (doc.numPages >= TEXT_HELPER_MIN_PAGES) this.#openTextHelper(doc, pass);
  }

  /** Page texts read through `read`; a batch is work the document's clean-up waits for. */
  async #readTexts(
    read: (indices: readonly number[]) => Promise<PageTextsAnswer[]>,
    pages: readonly number[],
  ): Promise<(PageText | Error)[]> {
    // The clean-up waits for the batch, or the next batch would reload what the clean-up gave back.
    this.#idle.begin();
    try {
      const answers = await read(pages.map((n) => n - 1));
      return answers.map((answer) => {
        if ("error" in answer) return new Error(answer.error);
        return "text" in answer ? fromWire(answer.text) : extractText(answer.items).pageText;
      });
    } finally {
      this.#idle.end();
    }
  }

  /**
   * Opens the document again in the text helper worker, which then reads pages beside the
   * document's own worker. Closed when the pass ends or the document closes, and the worker with
   * it unless another document still reads with it. Without it (it could not open) the document's
   * own worker reads all.
   */
  #openTextHelper(doc: PDFDocumentProxy, pass: TextPass): void {
    const source = this.#source;
    if (!source) return;
    // The helper's reads must not give back what the document's own transport holds open.
    const reads: FileSource = {
      name: source.name,
      size: source.size,
      key: source.key,
      readRange: (start, end, into) => source.readRange(start, end, into),
    };
    const opened = (async () => {
      const transport = await FileRangeTransport.create(reads);
      if (this.#doc !== doc || pass.stopped) return;
      const lease = this.#helperWorker();
      this.#helperLease = lease;
      const task = loadDocument(transport, this.#password, lease.worker, true);
      this.#helperTask = task;
      const helper = (await task.promise) as PDFDocumentProxy & PageTextsDocument;
      if (this.#helperTask !== task) return;
      pass.addLane((pages) => this.#readTexts((indices) => helper.korviaPageTexts(indices, true), pages));
    })();
    opened.catch((err: unknown) => {
      if (!pass.stopped) console.warn("[pdf] the text helper could not open the document", err);
    });
    void Promise.all([pass.done, opened.catch(() => undefined)]).then(() => this.#closeTextHelper());
  }

  #closeTextHelper(): void {
    const task = this.#helperTask;
    const lease = this.#helperLease;
    this.#helperTask = null;
    this.#helperLease = null;
    if (!task) {
      lease?.release();
      return;
    }
    task
      .destroy()
      .catch(() => undefined)
      .finally(() => lease?.release());
  }

  async getTextBaselines(n: number): Promise<TextBaseline[]> {
    return textBaselines((await this.getTextDetails(n)).textItems);
  }

  renderTextLayer(n: number, scale: number, container: HTMLElement, extraRotation = 0): TextLayerTask {
    // The first picture's frame comes first: a layer built as soon as its text arrives would put
    // its elements' style and layout into that frame.
    const first = this.#firstDrawing;
    return buildTextLayer({
      load: async () => (await Promise.all([Promise.all([this.getPage(n), this.getTextDetails(n)]), first]))[0],
      scale,
      container,
      extraRotation,
    });
  }

  async getOutline(): Promise<OutlineNode[]> {
    const doc = this.#openDoc();
    const entries = (await doc.getOutline()) as EngineOutlineEntry[] | null;
    return outlineFrom(entries ?? [], {
      destination: (name) => doc.getDestination(name),
      pageIndex: (ref) => doc.getPageIndex(ref as Parameters<PDFDocumentProxy["getPageIndex"]>[0]),
    });
  }

  async getInfo(): Promise<DocumentInfo> {
    const doc = this.#openDoc();
    const { info } = await doc.getMetadata();
    const fields = (info ?? {}) as { EncryptFilterName?: unknown; IsSignaturesPresent?: unknown };
    return { encrypted: Boolean(fields.EncryptFilterName), hasSignatures: fields.IsSignaturesPresent === true };
  }

  async close(): Promise<void> {
    const task = this.#task;
    this.#task = null;
    this.#doc = null;
    this.#pages.clear();
    this.#text.clear();
    this.#annotations.clear();
    this.#drawn.clear();
    this.#idle.cancel();
    this.#pass?.stop();
    this.#pass = null;
    this.#passStart = null;
    this.#closeTextHelper();
    this.#source = null;
    this.#password = undefined;
    this.#texts = null;
    this.#sizes = [];
    this.#measured = [];
    if (this.#sizesChangedTimer !== null) clearTimeout(this.#sizesChangedTimer);
    this.#sizesChangedTimer = null;
    this.#sizeListeners.clear();
    this.#sizesKnown = Promise.resolve();
    this.#firstDrawing = null;
    this.#firstDrawingPage = null;
    await task?.destroy();
  }
}

/** A fresh, closed engine. */
export function createDocumentEngine(options: DocumentEngineOptions = {}): DocumentEngine {
  return new DocumentEngine(options);
}
