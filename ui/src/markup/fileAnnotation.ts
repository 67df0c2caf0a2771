// Converts the engine's data for one annotation of a file into a FileAnnotation and, for the
// convertible subtypes, the MarkupItem that stands for it when the user edits it.
import type { FileAnnotation, MarkupItem, Point, Quad, Rect, Rotation } from "./types";

type Numbers = ArrayLike<number>;

/** The annotation data the conversion reads, as the engine reports it. */
export interface EngineAnnotation {
  readonly id?: string | null;
  readonly subtype?: string | null;
  readonly rect?: Numbers | null;
  readonly color?: Numbers | null;
  readonly opacity?: number | null;
  readonly borderStyle?: { readonly width?: number } | null;
  readonly contentsObj?: { readonly str?: string } | null;
  readonly quadPoints?: Numbers | null;
  readonly defaultAppearanceData?: { readonly fontSize?: number; readonly fontColor?: Numbers | null } | null;
  readonly interiorColor?: Numbers | null;
  readonly lineEndpoints?: Numbers | null;
  readonly lineCoordinates?: Numbers | null;
  readonly lineEndings?: readonly (string | null | undefined)[] | null;
  readonly inkLists?: readonly (Numbers | readonly { x: number; y: number }[])[] | null;
}

const ZERO_RECT: Rect = { x: 0, y: 0, w: 0, h: 0 };

/** /Rect normalised to its lower-left corner and a non-negative size; zero when short or missing. */
export function normalizeRect(rect: Numbers | null | undefined): Rect {
  if (!rect || rect.length < 4) return ZERO_RECT;
  const [x0, y0, x1, y1] = [rect[0], rect[1], rect[2], rect[3]];
  return { x: Math.min(x0, x1), y: Math.min(y0, y1), w: Math.abs(x1 - x0), h: Math.abs(y1 - y0) };
}

/** "#rrggbb" from three 0..255 components; the fallback when fewer than three are given. */
export function colorString(color: Numbers | null | undefined, fallback: string): string {
  if (!color || color.length < 3) return fallback;
  let out = "#";
  for (let i = 0; i < 3; i++) {
    const c = Math.round(Math.min(255, Math.max(0, Number(color[i]) || 0)));
    out += c.toString(16).padStart(2, "0");
  }
  return out;
}

function rectQuad(r: Rect): Quad {
  return [r.x, r.y + r.h, r.x + r.w, r.y + r.h, r.x, r.y, r.x + r.w, r.y];
}

function quadsOf(points: Numbers | null | undefined, rect: Rect): Quad[] {
  if (!points || points.length < 8) return [rectQuad(rect)];
  const quads: Quad[] = [];
  for (let i = 0; i + 8 <= points.length; i += 8) {
    quads.push(Array.from({ length: 8 }, (_, k) => points[i + k]) as unknown as Quad);
  }
  return quads;
}

function strokesOf(lists: EngineAnnotation["inkLists"]): Point[][] {
  const strokes: Point[][] = [];
  for (const list of lists ?? []) {
    const points: Point[] = [];
    if (list.length > 0 && typeof list[0] === "object") {
      for (const p of list as readonly { x: number; y: number }[]) points.push({ x: p.x, y: p.y });
    } else {
      const nums = list as Numbers;
      for (let i = 0; i + 1 < nums.length; i += 2) points.push({ x: nums[i], y: nums[i + 1] });
    }
    if (points.length > 0) strokes.push(points);
  }
  return strokes;
}

function endsInArrow(name: string | null | undefined): boolean {
  return typeof name === "string" && name.endsWith("Arrow");
}

/** The item an annotation converts to, or null when its subtype has no markup form. */
export function markupFromAnnotation(data: EngineAnnotation, pageRotate: number): MarkupItem | null {
  const ref = data.id!;
  const rect = normalizeRect(data.rect);
  const common = {
    id: `f${ref}`,
    origin: ref,
    opacity: typeof data.opacity === "number" ? data.opacity : 1,
  };
  const width = typeof data.borderStyle?.width === "number" ? data.borderStyle.width : 1;
  const text = data.contentsObj?.str ?? "";

  switch (data.subtype) {
    case "Highlight":
    case "Underline":
    case "StrikeOut": {
      const kind = data.subtype === "Highlight" ? "highlight" : data.subtype === "Underline" ? "underline" : "strikeout";
      return {
        ...common,
        kind,
        color: colorString(data.color, kind === "highlight" ? "#ffd400" : "#000000"),
        quads: quadsOf(data.quadPoints, rect),
        ...(text === "" ? {} : { text }),
      };
    }
    case "Text":
      return { ...common, kind: "note", color: colorString(data.color, "#ffd400"), at: { x: rect.x, y: rect.y + rect.h }, text };
    case "FreeText": {
      const da = data.defaultAppearanceData;
      const rotation = (((pageRotate % 360) + 360) % 360) as Rotation;
      return {
        ...common,
        kind: "freetext",
        color: colorString(da?.fontColor, "#000000"),
        rect,
        text,
        fontSize: da?.fontSize !== undefined && da.fontSize > 0 ? da.fontSize : 12,
        ...(rotation === 0 ? {} : { rotation }),
      };
    }
    case "Square":
    case "Circle": {
      const insetX = Math.min(width / 2, rect.w / 2);
      const insetY = Math.min(width / 2, rect.h / 2);
      const interior = data.interiorColor;
      return {
        ...common,
        kind: data.subtype === "Square" ? "square" : "circle",
        color: colorString(data.color, "#000000"),
        rect: { x: rect.x + insetX, y: rect.y + insetY, w: rect.w - 2 * insetX, h: rect.h - 2 * insetY },
        strokeWidth: data.color ? width : 0,
        fill: interior ? colorString(interior, "#ffffff") : null,
      };
    }
    case "Line": {
      const coords =
        data.lineEndpoints && data.lineEndpoints.length >= 4 ? data.lineEndpoints : data.lineCoordinates;
      if (!coords || coords.length < 4) return null;
      let from = { x: coords[0], y: coords[1] };
      let to = { x: coords[2], y: coords[3] };
      const [start, end] = data.lineEndings ?? [];
      if (endsInArrow(start) && !endsInArrow(end)) [from, to] = [to, from];
      return {
        ...common,
        kind: "line",
        color: colorString(data.color, "#000000"),
        from,
        to,
        strokeWidth: width,
        arrow: endsInArrow(start) || endsInArrow(end),
      };
    }
    case "Ink": {
      const strokes = strokesOf(data.inkLists);
      if (strokes.length === 0) return null;
      return { ...common, kind: "ink", color: colorString(data.color, "#000000"), strokes, strokeWidth: width };
    }
    default:
      return null;
  }
}

/** The FileAnnotation for one annotation of a page; null for annotations without id or subtype. */
export function fileAnnotationFrom(data: EngineAnnotation, pageRotate: number): FileAnnotation | null {
  if (!data.id || !data.subtype) return null;
  return {
    ref: data.id,
    subtype: data.subtype,
    rect: normalizeRect(data.rect),
    markup: markupFromAnnotation(data, pageRotate),
  };
}
