// The engine's text content items as the text steps read them.

export interface RawTextItem {
  readonly str: string;
  readonly dir?: string;
  readonly width: number;
  readonly height: number;
  /** [a b c d e f]: the item's text matrix in user space; e, f is its origin. */
  readonly transform: readonly number[];
  readonly hasEOL: boolean;
  readonly fontName?: string;
  /** The font's space width in the units of `width`, when the font has a plausible one. */
  readonly spaceWidth?: number;
  /** Per character of str: glyph start and end as fractions of the item's width. */
  readonly charBoxes?: readonly number[];
}

export interface RawMarkedContent {
  readonly type: "beginMarkedContent" | "beginMarkedContentProps" | "endMarkedContent";
  readonly tag?: string | null;
  readonly id?: string | null;
  readonly actualText?: string;
}

export type RawItem = RawTextItem | RawMarkedContent;

export function isTextItem(item: RawItem): item is RawTextItem {
  return !("type" in item);
}

const RTL_CHAR = /[\u0590-\u08ff\ufb1d-\ufdff\ufe70-\ufeff]/;
const LETTER_OR_DIGIT = /[\p{L}\p{N}]/u;
const COMBINING_MARK = /\p{M}/u;

export type TextClass = "rtl" | "ltr" | "neutral";

export function hasRtl(str: string): boolean {
  return RTL_CHAR.test(str);
}

export function classOf(str: string): TextClass {
  if (RTL_CHAR.test(str)) return "rtl";
  if (LETTER_OR_DIGIT.test(str)) return "ltr";
  return "neutral";
}

const NOT_BLANK = /\S/;

/** Empty or only white space and line ends (what `trim` removes). */
export function isBlank(str: string): boolean {
  return !NOT_BLANK.test(str);
}

export function hasCombiningMark(str: string): boolean {
  return COMBINING_MARK.test(str);
}

/** Rotated or skewed: the second or third matrix element is not (nearly) zero. */
export function isTurned(item: RawTextItem): boolean {
  return Math.abs(item.transform[1]) > 0.001 || Math.abs(item.transform[2]) > 0.001;
}

/** The item's height, or the length of its vertical matrix vector when that is 0. */
export function heightOf(item: RawTextItem): number {
  return item.height || Math.hypot(item.transform[2], item.transform[3]);
}
