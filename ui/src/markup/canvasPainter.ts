// Draws items onto a canvas whose base picture is done (thumbnails, canvas printing).
import { boxFrame } from "./boxFrame";
import { multiplyMatrix } from "./matrix";
import { renderParts, type ImagePart, type PathPart, type RenderPart, type TextPart } from "./renderParts";
import type { TextDrawing } from "./textDrawing";
import type { MarkupItem, Matrix } from "./types";

/** Paints `items` with `matrix` mapping user space to canvas pixels. */
export type CanvasMarkupPainter = (
  context: CanvasRenderingContext2D,
  items: readonly MarkupItem[],
  matrix: Matrix,
) => Promise<void>;

export function createCanvasPainter(text?: TextDrawing): CanvasMarkupPainter {
  return async (context, items, matrix) => {
    const parts = items.flatMap(renderParts);
    const textParts = parts.filter((p): p is TextPart => p.type === "text");
    if (text && textParts.length > 0) {
      await text.load([...new Set(textParts.flatMap((p) => p.fonts))]);
    }
    const images = await decodeImages(parts.filter((p): p is ImagePart => p.type === "image"));
    for (const part of parts) {
      context.save();
      try {
        context.globalAlpha = part.opacity;
        if (part.type === "path") paintPath(context, part, matrix);
        else if (part.type === "image") paintImage(context, part, matrix, images.get(part));
        else paintText(context, part, matrix, text);
      } finally {
        context.restore();
      }
    }
    for (const image of images.values()) image?.close();
  };
}

function setMatrix(context: CanvasRenderingContext2D, m: Matrix): void {
  context.transform(m[0], m[1], m[2], m[3], m[4], m[5]);
}

function paintPath(context: CanvasRenderingContext2D, part: PathPart, matrix: Matrix): void {
  if (part.multiply) context.globalCompositeOperation = "multiply";
  setMatrix(context, matrix);
  const path = new Path2D(part.d);
  context.lineJoin = "round";
  context.lineCap = part.cap ?? "butt";
  if (part.fill) {
    context.fillStyle = part.fill;
    context.fill(path);
  }
  if (part.stroke && part.width > 0) {
    context.strokeStyle = part.stroke;
    context.lineWidth = part.width;
    context.stroke(path);
  }
}

function paintImage(context: CanvasRenderingContext2D, part: ImagePart, matrix: Matrix, image: ImageBitmap | null | undefined): void {
  if (!image) return;
  const frame = boxFrame(part.rect, part.rotation);
  setMatrix(context, multiplyMatrix(frame.toUser, matrix));
  context.drawImage(image, 0, 0, frame.W, frame.H);
}

function paintText(context: CanvasRenderingContext2D, part: TextPart, matrix: Matrix, text: TextDrawing | undefined): void {
  const outline = text?.outlineOf(part);
  if (!outline) return;
  setMatrix(context, matrix);
  context.fillStyle = part.color;
  context.fill(new Path2D(outline));
}

async function decodeImages(parts: readonly ImagePart[]): Promise<Map<RenderPart, ImageBitmap | null>> {
  const decoded = new Map<RenderPart, ImageBitmap | null>();
  await Promise.all(
    parts.map(async (part) => {
      try {
        const bytes = new Uint8Array(part.png);
        decoded.set(part, await createImageBitmap(new Blob([bytes], { type: "image/png" })));
      } catch {
        // A picture that cannot be decoded is left out; the rest of the page still draws.
        decoded.set(part, null);
      }
    }),
  );
  return decoded;
}
