// A stand-in for the markup model's geometry in writer tests: the drawing descriptions of the few
// kinds the tests use, written out by hand.
import type { MarkupItem, Rect } from "../../markup/types";
import type { BoxFrame, MarkupGeometry, RenderPart } from "../deps";

const n = (v: number) => String(Math.round(v * 100) / 100 || 0);

function boxFrame(rect: Rect, rotation: number): BoxFrame {
  const r = (((rotation % 360) + 360) % 360) as 0 | 90 | 180 | 270;
  const [a, b, c, d] = { 0: [1, 0, 0, -1], 90: [0, 1, 1, 0], 180: [-1, 0, 0, 1], 270: [0, -1, -1, 0] }[r];
  const turned = r === 90 || r === 270;
  const W = turned ? rect.h : rect.w;
  const H = turned ? rect.w : rect.h;
  const e = rect.x - Math.min(0, a * W, c * H, a * W + c * H);
  const f = rect.y - Math.min(0, b * W, d * H, b * W + d * H);
  return { W, H, toUser: [a, b, c, d, e, f] };
}

function renderParts(item: MarkupItem): RenderPart[] {
  switch (item.kind) {
    case "highlight":
      return [
        {
          type: "path",
          d: item.quads.map((q) => `M${n(q[0])} ${n(q[1])}L${n(q[2])} ${n(q[3])}L${n(q[6])} ${n(q[7])}L${n(q[4])} ${n(q[5])}Z`).join(""),
          fill: item.color,
          opacity: item.opacity,
          multiply: true,
        },
      ];
    case "underline":
    case "strikeout": {
      const f = item.kind === "underline" ? 0.92 : 0.55;
      const t = Math.max(1, ...item.quads.map((q) => Math.hypot(q[4] - q[0], q[5] - q[1])));
      const d = item.quads
        .map((q) => `M${n(q[0] + f * (q[4] - q[0]))} ${n(q[1] + f * (q[5] - q[1]))}L${n(q[2] + f * (q[6] - q[2]))} ${n(q[3] + f * (q[7] - q[3]))}`)
        .join("");
      return [{ type: "path", d, stroke: item.color, width: Math.max(0.5, t / 14), opacity: item.opacity }];
    }
    case "note": {
      const { x, y } = item.at;
      return [
        {
          type: "path",
          d: `M${n(x + 2)} ${n(y - 2)}h16v-12h-10l-4 -4v4h-2ZM${n(x + 5)} ${n(y - 6)}h10M${n(x + 5)} ${n(y - 9.5)}h10`,
          fill: item.color,
          stroke: "#3a3a3a",
          width: 0.8,
          opacity: item.opacity,
        },
      ];
    }
    case "square": {
      const { x, y, w, h } = item.rect;
      return [
        {
          type: "path",
          d: `M${n(x)} ${n(y)}h${n(w)}v${n(h)}h${n(-w)}Z`,
          ...(item.strokeWidth > 0 ? { stroke: item.color } : {}),
          ...(item.fill ? { fill: item.fill } : {}),
          width: item.strokeWidth,
          opacity: item.opacity,
        },
      ];
    }
    case "ink":
      return [
        {
          type: "path",
          d: item.strokes.map((s) => s.map((p, i) => `${i === 0 ? "M" : "L"}${n(p.x)} ${n(p.y)}`).join("")).join(""),
          stroke: item.color,
          width: item.strokeWidth,
          cap: "round",
          opacity: item.opacity,
        },
      ];
    case "freetext":
      return [
        {
          type: "text",
          rect: item.rect,
          rotation: item.rotation ?? 0,
          text: item.text,
          size: item.fontSize,
          color: item.color,
          opacity: item.opacity,
          fonts: ["NotoSans", "NotoSansArabic"],
        },
      ];
    case "signature": {
      const frame = boxFrame(item.rect, item.rotation ?? 0);
      if (item.art.type === "image") return [{ type: "image", rect: item.rect, rotation: item.rotation ?? 0, png: item.art.png, opacity: item.opacity }];
      if (item.art.type === "text")
        return [
          {
            type: "text",
            rect: item.rect,
            rotation: item.rotation ?? 0,
            text: item.art.text,
            size: Math.max(1, (frame.H - 4) / 1.35),
            color: item.color,
            opacity: item.opacity,
            fonts: [item.art.font],
          },
        ];
      const art = item.art;
      const sx = art.w === 0 ? 1 : frame.W / art.w;
      const sy = art.h === 0 ? 1 : frame.H / art.h;
      const [a, b, c, d, e, f] = frame.toUser;
      const d2 = art.strokes
        .map((s) =>
          s
            .map((p, i) => {
              const x = p.x * sx;
              const y = frame.H - p.y * sy;
              return `${i === 0 ? "M" : "L"}${n(a * x + c * y + e)} ${n(b * x + d * y + f)}`;
            })
            .join(""),
        )
        .join("");
      return [{ type: "path", d: d2, stroke: item.color, width: art.strokeWidth * Math.min(sx, sy), cap: "round", opacity: item.opacity }];
    }
    default:
      return [];
  }
}

function boundingBox(item: MarkupItem): Rect {
  if ("rect" in item) return item.rect;
  if (item.kind === "note") return { x: item.at.x, y: item.at.y - 20, w: 20, h: 20 };
  return { x: 0, y: 0, w: 0, h: 0 };
}

export const testMarkup: MarkupGeometry = {
  renderParts,
  boundingBox,
  boxFrame,
  fontIds(items) {
    const ids = new Set<string>();
    for (const item of items) for (const part of renderParts(item)) if (part.type === "text") part.fonts.forEach((f) => ids.add(f));
    return [...ids];
  },
};
