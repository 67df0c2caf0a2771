// What the writer needs from the markup model and the text layer. The markup model owns render
// parts, bounding boxes and frames; the text layer owns fonts, layout and glyph outlines.
import type { RenderPart, TextPart } from "../markup/renderParts";
import type { Matrix, MarkupItem, Rect } from "../markup/types";

export type { ImagePart, PathPart, RenderPart, TextPart } from "../markup/renderParts";


/** A content box turned on the page: its size and the content-to-user matrix. */
export interface BoxFrame {
  readonly W: number;
  readonly H: number;
  readonly toUser: Matrix;
}

export interface MarkupGeometry {
  renderParts(item: MarkupItem): readonly RenderPart[];
  boundingBox(item: MarkupItem): Rect;
  boxFrame(rect: Rect, rotation: number): BoxFrame;
  /** Font ids of the text parts of text boxes and typed signatures, without repeats. */
  fontIds(items: readonly MarkupItem[]): readonly string[];
}

/** One placed glyph of a laid-out text part, in content coordinates (y downward). */
export interface PlacedGlyph {
  readonly font: string;
  readonly gid: number;
  readonly text: string;
  readonly x: number;
  readonly y: number;
}

/** A font as shipped, with the metrics the embedder writes. */
export interface LoadedFont {
  readonly id: string;
  readonly bytes: Uint8Array;
  readonly postscriptName: string;
  readonly unitsPerEm: number;
  readonly ascender: number;
  readonly descender: number;
  advance(gid: number): number;
}

export interface WriterText {
  /** Loads the fonts; fails with a user-readable message. */
  loadFonts(ids: readonly string[]): Promise<ReadonlyMap<string, LoadedFont>>;
  /** The glyphs of a text part, line by line, in layout order. */
  layout(part: TextPart): readonly (readonly PlacedGlyph[])[];
  /** The filled outlines of a text part as one path string in user space. */
  outlinePath(part: TextPart): string;
}

/** Subsets a font file keeping glyph ids; answers the subset bytes. */
export type Subsetter = (font: Uint8Array, gids: readonly number[]) => Promise<Uint8Array>;

export interface WriterDeps {
  readonly markup: MarkupGeometry;
  readonly text?: WriterText;
  readonly subset?: Subsetter;
  readonly now?: () => Date;
}
