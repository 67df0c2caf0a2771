// Appearance streams of markup items: operator text, bounding box and graphics states.
import type { MarkupItem, Point, Rect } from "../markup/types";
import type { BoxFrame, ImagePart, PathPart, RenderPart, TextPart, WriterText } from "./deps";
import { colorText, hex4, num } from "./format";
import { pathOperators } from "./pathOperators";

export interface GraphicsState {
  readonly opacity: number;
  readonly multiply: boolean;
}

export interface AppearanceStream {
  readonly bbox: Rect;
  readonly content: string;
  readonly states: readonly GraphicsState[];
  /** Font id → glyph id → text, for text appearances. */
  readonly glyphs?: ReadonlyMap<string, ReadonlyMap<number, string>>;
  /** The PNG drawn as /Im0, for image appearances. */
  readonly image?: Uint8Array;
}

/** Adds (opacity, multiply) once, in order of first use; answers its index. */
function stateIndex(states: GraphicsState[], opacity: number, multiply: boolean): number {
  const found = states.findIndex((s) => s.opacity === opacity && s.multiply === multiply);
  if (found >= 0) return found;
  states.push({ opacity, multiply });
  return states.length - 1;
}

interface Box {
  x0: number;
  y0: number;
  x1: number;
  y1: number;
}

function boxOf(points: readonly Point[]): Box {
  const box = { x0: Infinity, y0: Infinity, x1: -Infinity, y1: -Infinity };
  for (const p of points) {
    box.x0 = Math.min(box.x0, p.x);
    box.y0 = Math.min(box.y0, p.y);
    box.x1 = Math.max(box.x1, p.x);
    box.y1 = Math.max(box.y1, p.y);
  }
  return box;
}

/** The path appearance of an item's path parts; null when no part draws anything. */
export function pathAppearance(parts: readonly RenderPart[], margin: number): AppearanceStream | null {
  const states: GraphicsState[] = [];
  const texts: string[] = [];
  const box: Box = { x0: Infinity, y0: Infinity, x1: -Infinity, y1: -Infinity };
  for (const part of parts) {
    if (part.type !== "path") continue;
    const text = pathPartText(part, states);
    if (!text) continue;
    texts.push(text.content);
    const grow = part.stroke ? part.width / 2 : 0;
    const b = boxOf(text.points);
    box.x0 = Math.min(box.x0, b.x0 - grow);
    box.y0 = Math.min(box.y0, b.y0 - grow);
    box.x1 = Math.max(box.x1, b.x1 + grow);
    box.y1 = Math.max(box.y1, b.y1 + grow);
  }
  if (texts.length === 0) return null;
  return {
    bbox: { x: box.x0 - margin, y: box.y0 - margin, w: box.x1 - box.x0 + 2 * margin, h: box.y1 - box.y0 + 2 * margin },
    content: texts.join("\n"),
    states,
  };
}

function pathPartText(part: PathPart, states: GraphicsState[]): { content: string; points: readonly Point[] } | null {
  const { ops, points } = pathOperators(part.d);
  if (ops.length === 0 || (!part.fill && !part.stroke)) return null;
  const words = ["q"];
  if (part.opacity < 1 || part.multiply) words.push(`/GS${stateIndex(states, part.opacity, part.multiply)} gs`);
  if (part.stroke) {
    words.push(`${colorText(part.stroke)} RG`, `${num(part.width)} w`, part.cap === "round" ? "1 J" : "0 J", "1 j");
  }
  if (part.fill) words.push(`${colorText(part.fill)} rg`);
  words.push(...ops, part.fill && part.stroke ? "B" : part.fill ? "f" : "S", "Q");
  return { content: words.join(" "), points };
}

/** Text boxes and unlocked typed signatures: glyphs shown through the embedded fonts. */
export function textAppearance(parts: readonly RenderPart[], rect: Rect, text: WriterText, frameOf: (p: TextPart) => BoxFrame): AppearanceStream {
  const states: GraphicsState[] = [];
  const glyphs = new Map<string, Map<number, string>>();
  const blocks: string[] = [];
  for (const part of parts) {
    if (part.type !== "text") continue;
    const lines = text.layout(part);
    if (!lines.some((line) => line.length > 0)) continue;
    const head = ["q"];
    if (part.opacity < 1) head.push(`/GS${stateIndex(states, part.opacity, false)} gs`);
    head.push("BT", `${colorText(part.color)} rg`);
    const out = [head.join(" ")];
    const [fa, fb, fc, fd, fe, ff] = frameOf(part).toUser;
    let font: string | null = null;
    for (const line of lines) {
      const words: string[] = [];
      for (const g of line) {
        if (g.font !== font) {
          words.push(`/${g.font} ${num(part.size)} Tf`);
          font = g.font;
        }
        let used = glyphs.get(g.font);
        if (!used) glyphs.set(g.font, (used = new Map()));
        if (!used.get(g.gid)) used.set(g.gid, g.text);
        const m = [fa, fb, -fc, -fd, fa * g.x + fc * g.y + fe, fb * g.x + fd * g.y + ff].map(num).join(" ");
        words.push(`${m} Tm <${hex4(g.gid)}> Tj`);
      }
      if (words.length > 0) out.push(words.join(" "));
    }
    out.push("ET Q");
    blocks.push(out.join("\n"));
  }
  return { bbox: rect, content: blocks.join("\n"), states, glyphs };
}

/** Image signatures: the picture stretched over the content box, upright. */
export function imageAppearance(part: ImagePart, frame: BoxFrame): AppearanceStream {
  const states: GraphicsState[] = [];
  const words = ["q"];
  if (part.opacity < 1) words.push(`/GS${stateIndex(states, part.opacity, false)} gs`);
  const [a, b, c, d, e, f] = frame.toUser;
  const { W, H } = frame;
  words.push(`${[a * W, b * W, -c * H, -d * H, c * H + e, d * H + f].map(num).join(" ")} cm`, "/Im0 Do", "Q");
  return { bbox: part.rect, content: words.join(" "), states, image: part.png };
}

/** A locked typed signature: its letters as filled paths, no fonts. */
export function outlineAppearance(part: TextPart, path: string): AppearanceStream | null {
  const { ops } = pathOperators(path);
  if (ops.length === 0) return null;
  const states: GraphicsState[] = [];
  const lines = ["q"];
  if (part.opacity < 1) lines.push(`/GS${stateIndex(states, part.opacity, false)} gs`);
  lines.push(`${colorText(part.color)} rg`, ...ops, "f", "Q");
  return { bbox: part.rect, content: lines.join("\n"), states };
}

/** The bounding-box margin of an item's path appearance. */
export function pathMargin(item: MarkupItem): number {
  return item.kind === "square" || item.kind === "circle" ? 0 : 1;
}
