// The markup model's records: user marks on a page, in the page's PDF user space (points, y upward,
// before any rotation).

export interface Point {
  readonly x: number;
  readonly y: number;
}

/** (x, y) is the lower-left corner; w and h are never negative. */
export interface Rect {
  readonly x: number;
  readonly y: number;
  readonly w: number;
  readonly h: number;
}

/** [a b c d e f]: maps (x, y) to (a·x + c·y + e, b·x + d·y + f). */
export type Matrix = readonly [number, number, number, number, number, number];

/** Upper-left x, y; upper-right x, y; lower-left x, y; lower-right x, y. */
export type Quad = readonly [number, number, number, number, number, number, number, number];

/** "#" followed by six lower-case hexadecimal digits. */
export type ColorString = string;

/** Object number, "R", and the generation number when it is not 0: "12R", "7R2". */
export type AnnotationRef = string;

export type Rotation = 0 | 90 | 180 | 270;

export type SignatureFont = "GreatVibes" | "Caveat" | "ArefRuqaa" | "Amiri";

export type SignatureArt =
  | {
      readonly type: "ink";
      readonly strokes: readonly (readonly Point[])[];
      readonly strokeWidth: number;
      readonly w: number;
      readonly h: number;
      readonly color: ColorString;
    }
  | { readonly type: "text"; readonly text: string; readonly font: SignatureFont; readonly color: ColorString }
  | { readonly type: "image"; readonly png: Uint8Array; readonly w: number; readonly h: number };

interface ItemBase {
  readonly id: string;
  readonly color: ColorString;
  readonly opacity: number;
  readonly origin?: AnnotationRef;
}

export interface TextMarkupItem extends ItemBase {
  readonly kind: "highlight" | "underline" | "strikeout";
  readonly quads: readonly Quad[];
  readonly text?: string;
}

export interface NoteItem extends ItemBase {
  readonly kind: "note";
  readonly at: Point;
  readonly text: string;
}

export interface FreeTextItem extends ItemBase {
  readonly kind: "freetext";
  readonly rect: Rect;
  readonly text: string;
  readonly fontSize: number;
  readonly rotation?: Rotation;
}

export interface ShapeItem extends ItemBase {
  readonly kind: "square" | "circle";
  readonly rect: Rect;
  readonly strokeWidth: number;
  readonly fill: ColorString | null;
}

export interface LineItem extends ItemBase {
  readonly kind: "line";
  readonly from: Point;
  readonly to: Point;
  readonly strokeWidth: number;
  readonly arrow: boolean;
}

export interface InkItem extends ItemBase {
  readonly kind: "ink";
  readonly strokes: readonly (readonly Point[])[];
  readonly strokeWidth: number;
}

export interface SignatureItem extends ItemBase {
  readonly kind: "signature";
  readonly rect: Rect;
  readonly art: SignatureArt;
  readonly lock: boolean;
  readonly rotation?: Rotation;
}

export type MarkupItem =
  | TextMarkupItem
  | NoteItem
  | FreeTextItem
  | ShapeItem
  | LineItem
  | InkItem
  | SignatureItem;

export type MarkupKind = MarkupItem["kind"];

/** The marks of one page; both lists are replaced, never changed in place. */
export interface PageMarkup {
  readonly items: readonly MarkupItem[];
  readonly removed: readonly AnnotationRef[];
}

/** One annotation already in a source file, as the markup layer sees it. */
export interface FileAnnotation {
  readonly ref: AnnotationRef;
  readonly subtype: string;
  readonly rect: Rect;
  readonly markup: MarkupItem | null;
}

/** Annotation subtypes that count as markup: hidden by "Hide markup", selectable as file markup. */
export const MARKUP_SUBTYPES: ReadonlySet<string> = new Set([
  "Text",
  "FreeText",
  "Line",
  "Square",
  "Circle",
  "Polygon",
  "PolyLine",
  "Highlight",
  "Underline",
  "Squiggly",
  "StrikeOut",
  "Stamp",
  "Caret",
  "Ink",
  "FileAttachment",
]);
