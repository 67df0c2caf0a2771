// Exposes the document model over the real engine to browser tests (driven through page.evaluate).
import * as documentModel from "../../../src/document";
import { createDocumentEngine, memoryFileSource } from "../../../src/engine";
import { DocumentSession } from "../../../src/session/documentSession";
import { createDisplaySwitches } from "../../../src/session/switches";
import { pickPdfFiles } from "../../../src/shell/filePicking";
import { toastPageCommands } from "../../../src/shell/pageCommands";
import { Messages } from "../../../src/state/messages";

function bytesOf(base64: string): Uint8Array {
  return Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
}

/** Opens PDF bytes with the real engine and wraps them in a document. */
async function openDocument(
  base64: string,
  name: string,
  password?: string,
  options: documentModel.EditableDocumentOptions = {},
) {
  const source = await memoryFileSource(bytesOf(base64), name);
  const engine = createDocumentEngine();
  await engine.open(source, password === undefined ? {} : { password });
  return new documentModel.EditableDocument({ engine, source, password }, options);
}

/** The shell's "Insert pages from file…" without the host, on a session over `doc`. */
const messages = new Messages();

function pickAndInsert(doc: documentModel.EditableDocument): Promise<boolean> {
  const session = new DocumentSession(doc, createDisplaySwitches(null));
  return toastPageCommands(session, messages.showToast, () => pickPdfFiles(false, messages.showToast)).pickFilesAndInsert();
}

function fileSource(base64: string, name: string) {
  return memoryFileSource(bytesOf(base64), name);
}

/** Share of pixels in a region that are not near-white. */
function inkShare(canvas: HTMLCanvasElement, rect?: [number, number, number, number]): number {
  const context = canvas.getContext("2d")!;
  const [x, y, w, h] = rect ?? [0, 0, canvas.width, canvas.height];
  const data = context.getImageData(x, y, w, h).data;
  let ink = 0;
  for (let i = 0; i < data.length; i += 4) {
    if (data[i] < 200 || data[i + 1] < 200 || data[i + 2] < 200) ink++;
  }
  return ink / (data.length / 4);
}

function loadImage(url: string): Promise<{ width: number; height: number }> {
  return new Promise((resolve, reject) => {
    const image = new Image();
    image.onload = () => resolve({ width: image.naturalWidth, height: image.naturalHeight });
    image.onerror = () => reject(new Error(`The image ${url} did not load`));
    image.src = url;
  });
}

const api = {
  ...documentModel,
  openDocument,
  fileSource,
  inkShare,
  loadImage,
  pickAndInsert,
  toastStore: messages.toast,
};
export type DocumentHarness = typeof api;
(window as unknown as { korviaDocument: typeof api }).korviaDocument = api;
document.body.dataset.ready = "true";
