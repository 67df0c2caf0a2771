// Generated markup for the benchmarks: mixed kinds spread over a page, with a fifth of them ink
// strokes of 100 points.
import type { MarkupItem, Point } from "../../src/markup/types";

export function mixedItems(count: number, prefix = "m"): MarkupItem[] {
  const items: MarkupItem[] = [];
  for (let i = 0; i < count; i++) {
    const x = 20 + ((i * 37) % 560);
    const y = 20 + ((i * 53) % 740);
    const base = { id: `${prefix}${i}`, color: "#e5322d", opacity: 1 };
    switch (i % 5) {
      case 0: {
        const stroke: Point[] = Array.from({ length: 100 }, (_, k) => ({ x: x + k * 0.5, y: y + 10 * Math.sin(k / 8) }));
        items.push({ ...base, kind: "ink", strokes: [stroke], strokeWidth: 2 });
        break;
      }
      case 1:
        items.push({ ...base, kind: "highlight", color: "#ffd400", quads: [[x, y + 12, x + 80, y + 12, x, y, x + 80, y]] });
        break;
      case 2:
        items.push({ ...base, kind: "square", rect: { x, y, w: 40, h: 30 }, strokeWidth: 2, fill: null });
        break;
      case 3:
        items.push({ ...base, kind: "circle", rect: { x, y, w: 40, h: 30 }, strokeWidth: 2, fill: "#ffffff" });
        break;
      default:
        items.push({ ...base, kind: "line", from: { x, y }, to: { x: x + 50, y: y + 20 }, strokeWidth: 2, arrow: i % 2 === 0 });
    }
  }
  return items;
}
