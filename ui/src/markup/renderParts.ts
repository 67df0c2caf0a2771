// The one drawing description of an item, from which the page view, thumbnails, canvas printing
// and the PDF writer's appearance streams are all produced.
import { boxFrame } from "./boxFrame";
import { signatureFonts, TEXT_BOX_FONTS, type FontId } from "./fonts";
import { applyMatrix } from "./matrix";
import { cmd, smoothStroke } from "./pathString";
import type { ColorString, MarkupItem, Point, Quad, Rect, Rotation, SignatureItem } from "./types";

export interface PathPart {
  readonly type: "path";
  /** Path string in user space. */
  readonly d: string;
  readonly fill?: ColorString;
  readonly stroke?: ColorString;
  readonly width: number;
  readonly opacity: number;
  /** Blend by multiplication (highlights). */
  readonly multiply: boolean;
  readonly cap?: "round";
}

export interface TextPart {
  readonly type: "text";
  readonly rect: Rect;
  readonly rotation: Rotation;
  readonly text: string;
  readonly size: number;
  readonly color: ColorString;
  readonly opacity: number;
  /** Font ids in fallback order. */
  readonly fonts: readonly FontId[];
}

export interface ImagePart {
  readonly type: "image";
  readonly rect: Rect;
  readonly rotation: Rotation;
  readonly png: Uint8Array;
  readonly opacity: number;
}

export type RenderPart = PathPart | TextPart | ImagePart;

const NOTE_OUTLINE = "#3a3a3a";
const CIRCLE_K = 0.5523;
const ARROW_SPREAD = Math.PI / 7;
const UNDERLINE_AT = 0.92;
const STRIKEOUT_AT = 0.55;

/** The height of one line of a signature's typed text for a box of content height H. */
export function typedSignatureSize(contentHeight: number): number {
  return Math.max(1, (contentHeight - 4) / 1.35);
}

export function renderParts(item: MarkupItem): RenderPart[] {
  const base = { opacity: item.opacity, multiply: false };
  switch (item.kind) {
    case "highlight":
      return [{ ...base, type: "path", d: item.quads.map(quadPath).join(""), fill: item.color, width: 1, multiply: true }];
    case "underline":
    case "strikeout": {
      const f = item.kind === "underline" ? UNDERLINE_AT : STRIKEOUT_AT;
      const tallest = Math.max(1, ...item.quads.map(quadHeight));
      const d = item.quads
        .map((q) => {
          const a = along(q[0], q[1], q[4], q[5], f);
          const b = along(q[2], q[3], q[6], q[7], f);
          return cmd("M", a.x, a.y) + cmd("L", b.x, b.y);
        })
        .join("");
      return [{ ...base, type: "path", d, stroke: item.color, width: Math.max(0.5, tallest / 14) }];
    }
    case "note": {
      const { x, y } = item.at;
      const d =
        cmd("M", x + 2, y - 2) + cmd("h", 16) + cmd("v", -12) + cmd("h", -10) + cmd("l", -4, -4) + cmd("v", 4) +
        cmd("h", -2) + cmd("Z") + cmd("M", x + 5, y - 6) + cmd("h", 10) + cmd("M", x + 5, y - 9.5) + cmd("h", 10);
      return [{ ...base, type: "path", d, fill: item.color, stroke: NOTE_OUTLINE, width: 0.8 }];
    }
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
          fonts: TEXT_BOX_FONTS,
        },
      ];
    case "square":
    case "circle": {
      const d = item.kind === "square" ? rectPath(item.rect) : ellipsePath(item.rect);
      return [
        {
          ...base,
          type: "path",
          d,
          width: item.strokeWidth,
          ...(item.strokeWidth > 0 ? { stroke: item.color } : {}),
          ...(item.fill !== null ? { fill: item.fill } : {}),
        },
      ];
    }
    case "line": {
      let d = cmd("M", item.from.x, item.from.y) + cmd("L", item.to.x, item.to.y);
      if (item.arrow) d += arrowHead(item.from, item.to, item.strokeWidth);
      return [{ ...base, type: "path", d, stroke: item.color, width: item.strokeWidth, cap: "round" }];
    }
    case "ink":
      return [
        {
          ...base,
          type: "path",
          d: item.strokes.map(smoothStroke).join(""),
          stroke: item.color,
          width: item.strokeWidth,
          cap: "round",
        },
      ];
    case "signature":
      return signatureParts(item);
  }
}

function signatureParts(item: SignatureItem): RenderPart[] {
  const rotation = item.rotation ?? 0;
  const art = item.art;
  const frame = boxFrame(item.rect, rotation);
  switch (art.type) {
    case "image":
      return [{ type: "image", rect: item.rect, rotation: frame.rotation, png: art.png, opacity: item.opacity }];
    case "text":
      return [
        {
          type: "text",
          rect: item.rect,
          rotation: frame.rotation,
          text: art.text,
          size: typedSignatureSize(frame.H),
          color: item.color,
          opacity: item.opacity,
          fonts: signatureFonts(art.font),
        },
      ];
    case "ink": {
      const sx = art.w === 0 ? 1 : frame.W / art.w;
      const sy = art.h === 0 ? 1 : frame.H / art.h;
      const toUser = (p: Point): Point => applyMatrix(frame.toUser, { x: p.x * sx, y: frame.H - p.y * sy });
      return [
        {
          type: "path",
          d: art.strokes.map((s) => smoothStroke(s.map(toUser))).join(""),
          stroke: item.color,
          width: art.strokeWidth * Math.min(sx, sy),
          opacity: item.opacity,
          multiply: false,
          cap: "round",
        },
      ];
    }
  }
}

function quadPath(q: Quad): string {
  return cmd("M", q[0], q[1]) + cmd("L", q[2], q[3]) + cmd("L", q[6], q[7]) + cmd("L", q[4], q[5]) + cmd("Z");
}

function quadHeight(q: Quad): number {
  return Math.hypot(q[4] - q[0], q[5] - q[1]);
}

function along(x0: number, y0: number, x1: number, y1: number, f: number): Point {
  return { x: x0 + (x1 - x0) * f, y: y0 + (y1 - y0) * f };
}

export function rectPath(r: Rect): string {
  return cmd("M", r.x, r.y) + cmd("h", r.w) + cmd("v", r.h) + cmd("h", -r.w) + cmd("Z");
}

export function ellipsePath(r: Rect): string {
  const rx = r.w / 2;
  const ry = r.h / 2;
  const cx = r.x + rx;
  const cy = r.y + ry;
  const k = CIRCLE_K;
  return (
    cmd("M", cx + rx, cy) +
    cmd("C", cx + rx, cy + ry * k, cx + rx * k, cy + ry, cx, cy + ry) +
    cmd("C", cx - rx * k, cy + ry, cx - rx, cy + ry * k, cx - rx, cy) +
    cmd("C", cx - rx, cy - ry * k, cx - rx * k, cy - ry, cx, cy - ry) +
    cmd("C", cx + rx * k, cy - ry, cx + rx, cy - ry * k, cx + rx, cy) +
    cmd("Z")
  );
}

function arrowHead(from: Point, to: Point, strokeWidth: number): string {
  const r = Math.max(6, 4 * strokeWidth);
  const theta = Math.atan2(to.y - from.y, to.x - from.x);
  const p1 = { x: to.x - r * Math.cos(theta - ARROW_SPREAD), y: to.y - r * Math.sin(theta - ARROW_SPREAD) };
  const p2 = { x: to.x - r * Math.cos(theta + ARROW_SPREAD), y: to.y - r * Math.sin(theta + ARROW_SPREAD) };
  return cmd("M", p1.x, p1.y) + cmd("L", to.x, to.y) + cmd("L", p2.x, p2.y);
}

/** The fonts the text parts of these items need, in first-use order without repeats. */
export function fontIdsNeeded(items: readonly MarkupItem[]): FontId[] {
  const ids = new Set<FontId>();
  for (const item of items) {
    if (item.kind === "freetext") TEXT_BOX_FONTS.forEach((f) => ids.add(f));
    else if (item.kind === "signature" && item.art.type === "text") signatureFonts(item.art.font).forEach((f) => ids.add(f));
  }
  return [...ids];
}
