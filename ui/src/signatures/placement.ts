// A chosen signature as a new item: its natural size fitted to a signature's usual size on the
// page as displayed, upright on screen with its baseline on the pointer, mapped to user space (so
// a page's rotation and UserUnit both count).
import type { TextBaseline } from "../engine";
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
/** A text baseline at most this far (user units) from a signature's baseline pulls it on. */
export const SNAP_REACH = 8;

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

/** From the bottom of an upright signature box `height` high to the baseline its art stands on. */
export function signatureBaselineOffset(art: SignatureArt, height: number, registry?: FontRegistry): number | null {
  if (art.type !== "text") return 0;
  return registry ? typedBaselineOffset(baselineRatio(registry, signatureFonts(art.font)[0]), height) : null;
}

export interface Snapped {
  readonly rect: Rect;
  /** The text baseline the box now stands on, or null when none was near. */
  readonly baseline: TextBaseline | null;
}

/**
 * An upright user-space box whose own baseline is `offset` above its bottom, moved up or down onto
 * the nearest text baseline within `SNAP_REACH` among those it overlaps across.
 */
export function snapToBaseline(rect: Rect, offset: number, baselines: readonly TextBaseline[]): Snapped {
  const own = rect.y + offset;
  let best: TextBaseline | null = null;
  for (const line of baselines) {
    if (line.x1 <= rect.x || line.x0 >= rect.x + rect.w) continue;
    const distance = Math.abs(line.y - own);
    if (distance <= SNAP_REACH && (best === null || distance < Math.abs(best.y - own))) best = line;
  }
  return best ? { rect: { ...rect, y: rect.y + best.y - own }, baseline: best } : { rect, baseline: null };
}

export interface Placement {
  readonly item: SignatureItem;
  /** The text baseline the signature was snapped onto, for the preview to show. */
  readonly baseline: TextBaseline | null;
}

/**
 * The signature item for a press at `pointer` (view units), locked; on an upright page it snaps
 * onto a nearby text baseline. Null for typed art whose fonts have not loaded, which cannot be
 * measured yet.
 */
export function placeSignature(
  art: SignatureArt,
  pointer: Point,
  page: PageView,
  viewRotation: Rotation,
  id: string,
  registry?: FontRegistry,
  baselines: readonly TextBaseline[] = [],
): Placement | null {
  const size = naturalSize(art, registry);
  if (!size || size.width <= 0 || size.height <= 0) return null;
  const ratio = art.type === "text" && registry ? baselineRatio(registry, signatureFonts(art.font)[0]) : null;
  const placed =
    ratio === null ? placementRect(size, pointer, page) : placementRect(size, pointer, page, (h) => typedBaselineOffset(ratio, h), 2 * TEXT_PADDING);
  // Snapping lines up the baseline as drawn, which follows the box's user-space height.
  const offset = viewRotation === 0 ? signatureBaselineOffset(art, placed.h, registry) : null;
  const { rect, baseline } = offset === null ? { rect: placed, baseline: null } : snapToBaseline(placed, offset, baselines);
  const item: SignatureItem = {
    id,
    kind: "signature",
    color: art.type === "image" ? "#000000" : art.color,
    opacity: 1,
    rect,
    art,
    lock: true,
    ...(viewRotation === 0 ? {} : { rotation: viewRotation }),
  };
  return { item, baseline };
}

/** A signature after a move: an upright one stands on a nearby text baseline when there is one. */
export function snapMovedSignature(item: SignatureItem, baselines: readonly TextBaseline[], registry?: FontRegistry): SignatureItem {
  if ((item.rotation ?? 0) !== 0) return item;
  const offset = signatureBaselineOffset(item.art, item.rect.h, registry);
  if (offset === null) return item;
  const { rect } = snapToBaseline(item.rect, offset, baselines);
  return rect === item.rect ? item : { ...item, rect };
}
