// Merged horizontal stretches of text baseline, from the processed text items.
import type { RawTextItem } from "./textItems";
import type { TextBaseline } from "./types";

function isUpright(t: readonly number[]): boolean {
  return t[0] > 0 && t[3] > 0 && Math.abs(t[1]) <= 0.001 * t[0] && Math.abs(t[2]) <= 0.001 * t[3];
}

export function textBaselines(items: readonly RawTextItem[]): TextBaseline[] {
  const segments = items
    .filter((item) => isUpright(item.transform) && item.width > 0)
    .map((item) => ({ y: item.transform[5], x0: item.transform[4], x1: item.transform[4] + item.width, size: item.transform[3] }))
    .sort((a, b) => a.y - b.y || a.x0 - b.x0);
  const merged: { y: number; x0: number; x1: number; size: number }[] = [];
  for (const s of segments) {
    const last = merged.at(-1);
    if (last && Math.abs(s.y - last.y) < 0.5 && s.x0 <= last.x1 + Math.max(last.size, s.size)) {
      last.x1 = Math.max(last.x1, s.x1);
      last.size = Math.max(last.size, s.size);
    } else {
      merged.push({ ...s });
    }
  }
  return merged.map(({ y, x0, x1 }) => ({ y, x0, x1 }));
}
