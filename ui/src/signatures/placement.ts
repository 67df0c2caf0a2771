// A chosen signature as a new item: its natural size fitted to a signature's usual size on the
// page as displayed, upright on screen with its baseline on the pointer, mapped to user space (so
// a page's rotation and UserUnit both count).
import { invertMatrix, mapRect } from "../markup/matrix";
import type { Matrix, Point, Rect, Rotation, SignatureArt, SignatureItem } from "../markup/types";
import type { FontRegistry } from "../text/fontRegistry";
import { signatureFonts } from "../text/fonts";
import { baselineRatio, LINE_HEIGHT_FACTOR, TEXT_PADDING } from "../text/layout";
import { naturalSize } from "./naturalSize";

/** The largest box a placed signature gets, in view units (points as displayed). */
const FIT_WIDTH = 144;
const FIT_HEIGHT = 72;
/** At most this share of the page's displayed width and height. */
const PAGE_SHARE = 0.9;

export interface PageView {
  /** User space to view space. */
  readonly view: Matrix;
  /** The page as displayed, view units. */
  readonly width: number;
  readonly height: number;
}

/**
 * The user-space box of art of `size` placed at `pointer` (view units): scaled (up or down) to fit
 * 144 × 72 and 90 % of the page, centred on the pointer across, its bottom `baseline` of the
 * box's height below the pointer. `baseline` answers the baseline offset for a box height;
 * `padding` is the part of each side that keeps its size.
 */
export function placementRect(
  size: { width: number; height: number },
  pointer: Point,
  page: PageView,
  baseline: (height: number) => number = () => 0,
  padding = 0,
): Rect {
  const factor = Math.min(FIT_WIDTH / size.width, FIT_HEIGHT / size.height, (PAGE_SHARE * page.width) / size.width, (PAGE_SHARE * page.height) / size.height);
  // Typed art scales its text, not its padding: the text then fills one line as it was measured.
  const w = (size.width - padding) * factor + padding;
  const h = (size.height - padding) * factor + padding;
  const bottom = pointer.y + baseline(h);
  return mapRect(invertMatrix(page.view), { x: pointer.x - w / 2, y: bottom - h, w, h });
}

/** Typed art: from the box's bottom up to the text's baseline, for a box `height` high. */
export function typedBaselineOffset(ratio: number, height: number): number {
  const fontSize = Math.max(1, (height - 2 * TEXT_PADDING) / LINE_HEIGHT_FACTOR);
  return TEXT_PADDING + (LINE_HEIGHT_FACTOR - ratio) * fontSize;
}

/**
 * The signature item for a press at `pointer` (view units), locked; null for typed art whose fonts
 * have not loaded, which cannot be measured yet.
 */
export function placedSignature(art: SignatureArt, pointer: Point, page: PageView, viewRotation: Rotation, id: string, registry?: FontRegistry): SignatureItem | null {
  const size = naturalSize(art, registry);
  if (!size || size.width <= 0 || size.height <= 0) return null;
  const ratio = art.type === "text" && registry ? baselineRatio(registry, signatureFonts(art.font)[0]) : null;
  const rect =
    ratio === null ? placementRect(size, pointer, page) : placementRect(size, pointer, page, (h) => typedBaselineOffset(ratio, h), 2 * TEXT_PADDING);
  return {
    id,
    kind: "signature",
    color: art.type === "image" ? "#000000" : art.color,
    opacity: 1,
    rect,
    art,
    lock: true,
    ...(viewRotation === 0 ? {} : { rotation: viewRotation }),
  };
}
