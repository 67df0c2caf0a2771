// Where the in-place editors sit on screen.
import type { BoxFrame } from "../markup/boxFrame";
import { quarterTurn } from "../markup/matrix";

export interface ScreenPoint {
  readonly x: number;
  readonly y: number;
}

export interface TextBoxEditorGeometry {
  readonly left: number;
  readonly top: number;
  readonly width: number;
  readonly height: number;
  /** Clockwise turn about the centre, degrees. */
  readonly rotate: number;
  readonly padding: number;
  readonly fontSize: number;
}

/**
 * The text field over a text box: the box's centre on screen, its frame scaled by `scale` (page
 * scale × zoom), turned by the view's rotation less the box's.
 */
export function textBoxEditorGeometry(
  frame: BoxFrame,
  centre: ScreenPoint,
  scale: number,
  viewRotation: number,
  boxRotation: number | undefined,
  fontSize: number,
): TextBoxEditorGeometry {
  const width = frame.W * scale;
  const height = frame.H * scale;
  return {
    left: centre.x - width / 2,
    top: centre.y - height / 2,
    width,
    height,
    rotate: quarterTurn(viewRotation - (boxRotation ?? 0)),
    padding: 2 * scale,
    fontSize: fontSize * scale,
  };
}

export const NOTE_CARD_WIDTH = 220;
export const NOTE_CARD_HEIGHT = 140;
const NOTE_CARD_GAP = 8;
const NOTE_CARD_INSET = 4;

/** The note card beside its icon (page pixels): right of it, or left when it would leave the page. */
export function noteCardPosition(
  icon: { readonly left: number; readonly top: number; readonly right: number },
  page: { readonly width: number; readonly height: number },
): { left: number; top: number } {
  let left = icon.right + NOTE_CARD_GAP;
  if (left + NOTE_CARD_WIDTH > page.width) left = icon.left - NOTE_CARD_WIDTH - NOTE_CARD_GAP;
  const top = Math.max(NOTE_CARD_INSET, Math.min(icon.top, page.height - NOTE_CARD_HEIGHT - NOTE_CARD_INSET));
  return { left, top };
}

/** Text that is empty or only white space commits as no text at all. */
export function isBlankText(text: string): boolean {
  return text.trim() === "";
}
