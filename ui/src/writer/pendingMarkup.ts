// Stands in for the markup model's geometry until the markup layer supplies it: pages whose markup
// only removes file annotations need none of it; anything that would draw a mark fails plainly.
import type { MarkupItem } from "../markup/types";
import type { MarkupGeometry } from "./deps";
import { WriterError } from "./errors";

const unavailable = (): never => {
  throw new WriterError("Markup cannot be saved in this version.");
};

export const pendingMarkupGeometry: MarkupGeometry = {
  renderParts: unavailable,
  boundingBox: unavailable,
  boxFrame: unavailable,
  fontIds: (items: readonly MarkupItem[]) => (items.length === 0 ? [] : unavailable()),
};
