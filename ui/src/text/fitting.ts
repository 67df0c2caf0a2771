// Text box height follows its text: width and top-left content corner stay, the height becomes
// the layout's.
import type { FreeTextItem } from "../markup/types";
import type { FontRegistry } from "./fontRegistry";
import { TEXT_BOX_FONTS } from "./fonts";
import { boxFrame, rectFromOrigin } from "../markup/boxFrame";
import { applyMatrix } from "../markup/matrix";
import { layoutText } from "./layout";
import { fontsReady } from "./textService";

const FIT_TOLERANCE = 0.01;

export function fitTextBox<T extends FreeTextItem>(item: T, registry: FontRegistry | undefined = fontsReady(TEXT_BOX_FONTS)): T {
  if (!registry) return item;
  const frame = boxFrame(item.rect, item.rotation);
  const layout = layoutText(registry, item.text, item.fontSize, frame.W, TEXT_BOX_FONTS);
  if (Math.abs(layout.height - frame.H) < FIT_TOLERANCE) return item;
  const origin = applyMatrix(frame.toUser, { x: 0, y: 0 });
  return { ...item, rect: rectFromOrigin(origin, frame.W, layout.height, item.rotation) };
}
