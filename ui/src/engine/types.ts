// The document engine's public records.

/** A readable file handed to DocumentEngine.open. */
export interface FileSource {
  /** Display name: the last path component. */
  readonly name: string;
  readonly size: number;
  /** Lowercase hex SHA-256 of the first 1048576 bytes, "-", then the size in decimal. */
  readonly key: string;
  /** Absolute path; present only for files reached through the host. */
  readonly path?: string;
  /** Bytes from start up to, not including, end. */
  readRange(start: number, end: number): Promise<Uint8Array>;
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

export interface SearchMatch {
  readonly page: number;
  readonly start: number;
  readonly end: number;
}

export interface SearchOptions {
  readonly caseSensitive?: boolean;
  readonly signal?: AbortSignal;
  readonly onPageResults?: (page: number, matches: readonly SearchMatch[]) => void;
}
