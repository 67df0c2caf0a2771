// Times drawing one page with and without markup: the canvas path (base picture, then the items)
// and the page view's vector overlay.
import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import { EditableDocument } from "../../../src/document";
import { createDocumentEngine, memoryFileSource } from "../../../src/engine";
import { createCanvasPainter } from "../../../src/markup/canvasPainter";
import { MarkupOverlay } from "../../../src/markup/MarkupOverlay";
import type { MarkupItem } from "../../../src/markup/types";
import { mixedItems } from "../markupItems";

const nextFrame = () => new Promise<void>((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));

async function open(base64: string): Promise<EditableDocument> {
  const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
  const source = await memoryFileSource(bytes, "bench.pdf");
  const engine = createDocumentEngine();
  await engine.open(source, {});
  return new EditableDocument({ engine, source }, { paintMarkup: createCanvasPainter() });
}

/** Milliseconds to render page 1 onto a canvas at `scale`, markup drawn over it. */
async function canvasRun(doc: EditableDocument, items: readonly MarkupItem[], scale: number): Promise<number> {
  const base = doc.pages[0];
  const entry = items.length > 0 ? { ...base, markup: { items, removed: [] } } : base;
  const canvas = document.createElement("canvas");
  const started = performance.now();
  await doc.renderRef(entry, scale, canvas).promise;
  canvas.getContext("2d")!.getImageData(0, 0, 1, 1);
  return performance.now() - started;
}

/** Milliseconds from mounting the overlay to the frame that shows it. */
async function overlayRun(items: readonly MarkupItem[], scale: number): Promise<number> {
  const host = document.getElementById("root")!;
  const root = createRoot(host);
  const started = performance.now();
  flushSync(() => root.render(<MarkupOverlay items={items} matrix={[scale, 0, 0, -scale, 0, 792 * scale]} width={612 * scale} height={792 * scale} />));
  await nextFrame();
  const ms = performance.now() - started;
  root.unmount();
  return ms;
}

const api = { open, canvasRun, overlayRun, mixedItems };
(window as unknown as { markupBench: typeof api }).markupBench = api;
document.body.dataset.ready = "true";
