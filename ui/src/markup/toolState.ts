// The markup tools' settings, one for the whole application and shared by every open document.
import { Store } from "../state/store";
import type { ColorString, SignatureArt } from "./types";

export type MarkupTool =
  | "select"
  | "highlight"
  | "underline"
  | "strikeout"
  | "square"
  | "circle"
  | "line"
  | "arrow"
  | "ink"
  | "text"
  | "note"
  | "signature";

export interface MarkupToolState {
  readonly open: boolean;
  readonly tool: MarkupTool;
  /** Colour for new items other than highlights. */
  readonly color: ColorString;
  readonly strokeWidth: number;
  readonly highlightColor: ColorString;
  readonly fontSize: number;
  /** The signature the Signature tool places at the next press. */
  readonly signatureArt: SignatureArt | null;
}

export type MarkupToolStore = Store<MarkupToolState>;

export const INITIAL_TOOL_STATE: MarkupToolState = {
  open: false,
  tool: "select",
  color: "#e5322d",
  strokeWidth: 2,
  highlightColor: "#ffd400",
  fontSize: 14,
  signatureArt: null,
};

export function createMarkupToolStore(): MarkupToolStore {
  return new Store<MarkupToolState>(INITIAL_TOOL_STATE);
}

/** Opening or closing the markup bar; closing it ends the placement of a signature. */
export function toggledBar(state: MarkupToolState): Partial<MarkupToolState> {
  if (!state.open) return { open: true };
  return { open: false, signatureArt: null, ...(state.tool === "signature" ? { tool: "select" as const } : {}) };
}

export const HIGHLIGHT_COLORS: readonly ColorString[] = ["#ffd400", "#5fd068", "#4fb3ff", "#ff6fae"];
export const OTHER_COLORS: readonly ColorString[] = ["#e5322d", "#f28c28", "#ffd400", "#2fa84f", "#2b7de9", "#8e44ad", "#000000"];
export const LINE_WIDTHS: readonly number[] = [1, 2, 3, 5, 8];
export const FONT_SIZES: readonly number[] = [8, 9, 10, 12, 14, 16, 18, 24, 32, 48];
export const NOTE_COLOR: ColorString = "#ffd400";

export type TextMarkupTool = "highlight" | "underline" | "strikeout";

export function isTextMarkupTool(tool: MarkupTool): tool is TextMarkupTool {
  return tool === "highlight" || tool === "underline" || tool === "strikeout";
}

/** Tools that put a drawing surface over the page. */
export function isPointerTool(tool: MarkupTool): boolean {
  return !isTextMarkupTool(tool) && tool !== "select";
}

/** The font sizes offered: the list plus the current value when it is not among them, ascending. */
export function fontSizeChoices(current: number): number[] {
  return FONT_SIZES.includes(current) ? [...FONT_SIZES] : [...FONT_SIZES, current].sort((a, b) => a - b);
}
