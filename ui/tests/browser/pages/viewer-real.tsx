// Test page: a PageView over a fixture PDF opened by the real document engine (?file=name.pdf).
import { createRoot } from "react-dom/client";
import { EditableDocument } from "../../../src/document";
import { createDocumentEngine, memoryFileSource } from "../../../src/engine";
import { DocumentSession } from "../../../src/session/documentSession";
import { createDisplaySwitches } from "../../../src/session/switches";
import { PageView } from "../../../src/viewer/PageView";

async function start(): Promise<void> {
  const name = new URLSearchParams(location.search).get("file") ?? "hello-world.pdf";
  const response = await fetch(`/tests/fixtures/${name}`);
  const bytes = new Uint8Array(await response.arrayBuffer());
  const engine = createDocumentEngine();
  await engine.open(await memoryFileSource(bytes, name));
  const doc = new EditableDocument({ engine, source: await memoryFileSource(bytes, name) });
  const session = new DocumentSession(doc, createDisplaySwitches(null));
  const initial = { page: 1, offset: 0, zoomMode: "custom", scale: 1 };
  // The sizes the engine answered at the moment page 1's picture was first shown.
  const sizesAtFirstPicture = new Promise<{ width: number; height: number }[]>((resolve) => {
    const observer = new MutationObserver(() => {
      if (!document.querySelector('.page-tile[data-page="1"] canvas.page-canvas.shown')) return;
      observer.disconnect();
      resolve(Array.from({ length: engine.pageCount }, (_, i) => engine.getPageSize(i + 1)));
    });
    observer.observe(document.body, { subtree: true, childList: true, attributes: true, attributeFilter: ["class"] });
  });
  createRoot(document.getElementById("root")!).render(<PageView session={session} initialPosition={initial} />);
  Object.assign(window, {
    viewerTest: { doc, viewerState: session.viewerState, controller: () => session.viewer.get(), sizesAtFirstPicture },
  });
}

start().catch((error: unknown) => {
  document.body.textContent = `failed: ${String(error)}`;
});
