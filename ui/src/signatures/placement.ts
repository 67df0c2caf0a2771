// A chosen signature as a new item: its natural size, centred on the point where it is placed,
// turned with the page's view so it reads upright.
import { rectFromOrigin } from "../markup/boxFrame";
import type { Point, SignatureArt, SignatureItem } from "../markup/types";
import type { FontRegistry } from "../text/fontRegistry";
import { LINE_HEIGHT_FACTOR, TEXT_PADDING } from "../text/layout";
import { naturalSize, TYPED_SIGNATURE_SIZE } from "./naturalSize";

/** Until a typed signature's fonts arrive its width is a guess; fitting the frame fixes its height. */
const TYPED_FALLBACK_WIDTH = 160;

export function placedSignature(
  art: SignatureArt,
  centre: Point,
  viewRotation: 0 | 90 | 180 | 270,
  id: string,
  registry?: FontRegistry,
): SignatureItem {
  const size = naturalSize(art, registry) ?? {
    width: TYPED_FALLBACK_WIDTH,
    height: TYPED_SIGNATURE_SIZE * LINE_HEIGHT_FACTOR + 2 * TEXT_PADDING,
  };
  // Content (0, 0) is the frame's top-left; put the frame's centre on the point.
  const probe = rectFromOrigin({ x: 0, y: 0 }, size.width, size.height, viewRotation);
  const rect = { ...probe, x: centre.x - probe.w / 2, y: centre.y - probe.h / 2 };
  return {
    id,
    kind: "signature",
    color: art.type === "image" ? "#000000" : art.color,
    opacity: 1,
    rect,
    art,
    lock: false,
    ...(viewRotation === 0 ? {} : { rotation: viewRotation }),
  };
}
