// The document engine's public records and its interface.
import type { FileAnnotation } from "../markup/types";

/** A readable file handed to DocumentEngine.open. */
export interface FileSource {
  /** Display name: the last path component. */
  readonly name: string;
  readonly size: number;
  /** Lowercase hex SHA-256 of the first 1048576 bytes, "-", then the size in decimal. */
  readonly key: string;
  /** Absolute path; present only for files reached through the host. */
  readonly path?: string;
  /**
   * Bytes from start up to, not including, end. A source may fill `into` (exactly end - start
   * bytes long) and answer it, rather than allocating an array of its own.
   */
  readRange(start: number, end: number, into?: Uint8Array): Promise<Uint8Array>;
  /**
   * Serves every later read from `bytes`, the file's content as last read, so the file itself may
   * be replaced underneath (saving over it). Only sources whose file can change have it.
   */
  keepInMemory?(bytes: Uint8Array): void;
  /** Gives back what the source holds open for fast reads; a later read opens it again. */
  release?(): void;
}

export interface PageSize {
  readonly width: number;
  readonly height: number;
}

export interface PageGeometry {
  /** The visible box in user space: x0, y0, x1, y1. */
  readonly view: readonly [number, number, number, number];
  /** The page's own /Rotate in degrees. */
  readonly rotate: number;
  readonly userUnit: number;
}

export interface TextRun {
  /** The item's cleaned string, possibly replaced by ActualText or emptied. */
  readonly str: string;
  /** Offset of str within PageText.text. */
  readonly start: number;
}

export interface PageText {
  readonly text: string;
  /** One per text item of the page, in the engine's extraction order. */
  readonly runs: readonly TextRun[];
}

/** One merged horizontal stretch of text baseline, in user space. */
export interface TextBaseline {
  readonly y: number;
  readonly x0: number;
  readonly x1: number;
}

export interface OutlineNode {
  readonly title: string;
  /** 1-based page number, or null when the destination cannot be resolved. */
  readonly page: number | null;
  readonly children: readonly OutlineNode[];
}

export interface DocumentInfo {
  readonly encrypted: boolean;
  readonly hasSignatures: boolean;
}

export interface OpenOptions {
  readonly password?: string;
}

export interface RenderOptions {
  /** Annotation refs left out of this render only. */
  readonly hidden?: ReadonlySet<string>;
  /** Leaves out every annotation of a markup subtype. */
  readonly hideMarkup?: boolean;
  /**
   * The canvas shows nothing until this drawing ends (it is hidden), so the page is drawn straight
   * into it. Otherwise the page is drawn on a canvas of its own and copied over once complete, and
   * the canvas keeps its old picture meanwhile.
   */
  readonly unseen?: boolean;
}

export interface RenderTask {
  readonly promise: Promise<void>;
  cancel(): void;
}

export interface TextLayerTask {
  readonly promise: Promise<void>;
  /** Indexed like PageText.runs; empty slots for items without an element. */
  readonly runElements: readonly (HTMLElement | undefined)[];
  update(scale: number): void;
  cancel(): void;
}

/** The one interface of an open PDF file; DocumentEngine implements it, tests supply fakes. */
export interface EngineApi {
  open(source: FileSource, options?: OpenOptions): Promise<void>;
  readonly pageCount: number;
  whenPageSizesKnown(): Promise<void>;
  /**
   * Calls the listener whenever sizes of pages not measured before became known; until then
   * getPageSize answers an estimate. Answers the function that stops the calls.
   */
  onPageSizes(listener: () => void): () => void;
  getPageSize(n: number): PageSize;
  getPageGeometry(n: number): Promise<PageGeometry> | PageGeometry;
  renderPage(
    n: number,
    scale: number,
    canvas: HTMLCanvasElement,
    extraRotation?: number,
    options?: RenderOptions,
  ): RenderTask;
  getAnnotations(n: number): Promise<readonly FileAnnotation[]>;
  getTextContent(n: number): Promise<PageText>;
  getTextBaselines(n: number): Promise<readonly TextBaseline[]>;
  renderTextLayer(
    n: number,
    scale: number,
    container: HTMLElement,
    extraRotation?: number,
  ): TextLayerTask;
  getOutline(): Promise<readonly OutlineNode[]>;
  getInfo(): Promise<DocumentInfo>;
  close(): Promise<void> | void;
}

/** Makes a fresh, closed engine; may first have to load the engine's code. */
export type EngineFactory = () => EngineApi | Promise<EngineApi>;
