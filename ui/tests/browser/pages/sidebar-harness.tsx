// Mounts the sidebar of a real DocumentSession (its document over an in-memory engine) for browser
// tests.
// Query: pages=N, w=, h= (page size in points), tall=K (page K is 1 × 10 points), outline=1,
// frame=px (height of the sidebar frame), closed=1 (leave the stored open state alone).
import { createRoot } from "react-dom/client";
import { useEffect } from "react";
import { EditableDocument } from "../../../src/document/editableDocument";
import type { PageRef } from "../../../src/document/pageRef";
import { FakeEngine, fakeSource, type FakePage } from "../../../src/document/testing/fakeEngine";
import type { OutlineNode } from "../../../src/engine/types";
import { DocumentSession } from "../../../src/session/documentSession";
import { createDisplaySwitches } from "../../../src/session/switches";
import { pickPdfFiles } from "../../../src/shell/filePicking";
import { toastPageCommands } from "../../../src/shell/pageCommands";
import { Sidebar } from "../../../src/sidebar/Sidebar";
import { browserStorage, createSidebarState } from "../../../src/sidebar/sidebarState";
import { Messages } from "../../../src/state/messages";

const params = new URLSearchParams(location.search);
const count = Number(params.get("pages") ?? "8");
const width = Number(params.get("w") ?? "612");
const height = Number(params.get("h") ?? "792");
const tall = Number(params.get("tall") ?? "0");
document.documentElement.style.setProperty("--frame-height", `${params.get("frame") ?? "600"}px`);

const pages: FakePage[] = Array.from({ length: count }, (_, i) =>
  i + 1 === tall ? { width: 1, height: 10 } : { width, height, text: `page ${i + 1}` },
);
const outline: OutlineNode[] =
  params.get("outline") === "1"
    ? [
        { title: "Introduction", page: 1, children: [] },
        {
          title: "Part One",
          page: 2,
          children: [
            { title: "Chapter A", page: 3, children: [] },
            { title: "Chapter B", page: 4, children: [{ title: "Section B.1", page: 5, children: [] }] },
          ],
        },
        { title: "Broken link", page: null, children: [] },
      ]
    : [];
const engine = FakeEngine.opened({ pages, outline });
const doc = new EditableDocument({ engine, source: fakeSource("sample.pdf") });
const switches = createDisplaySwitches(null);
const session = new DocumentSession(doc, switches);
const messages = new Messages();
const operations = toastPageCommands(session, messages.showToast, () => pickPdfFiles(false, messages.showToast));
const sidebarState = createSidebarState(browserStorage());
const { viewerState } = session;

viewerState.set({ page: 1, pageCount: count });
session.viewer.set({
  zoomIn() {},
  zoomOut() {},
  setZoomMode() {},
  setZoom() {},
  goToPage(n: number) {
    viewerState.set({ page: Math.min(Math.max(1, n), doc.pageCount) });
  },
  stepPage() {},
  focus() {},
});
if (params.get("closed") !== "1") sidebarState.set({ open: true });

let exports = 0;

function Harness() {
  useEffect(() => {
    document.body.dataset.ready = "1";
  }, []);
  return (
    <Sidebar
      session={session}
      operations={operations}
      settings={sidebarState}
      onExport={() => {
        exports++;
      }}
    />
  );
}

const pageLabel = (entry: PageRef): string =>
  entry.kind === "source" ? String(entry.index + 1) : "blank";

const api = {
  doc,
  engine,
  order: (): string[] => doc.pages.map(pageLabel),
  selected: (): string[] => doc.pages.filter((e) => doc.selection.get().ids.has(e.id)).map(pageLabel),
  anchor: (): string | null => {
    const entry = doc.pages.find((e) => e.id === doc.selection.get().anchor);
    return entry ? pageLabel(entry) : null;
  },
  steps: (): number => doc.getSnapshot().past.length,
  currentPage: (): number => viewerState.get().page,
  setCurrentPage: (n: number) => viewerState.set({ page: n }),
  sidebar: () => sidebarState.get(),
  setSidebar: (partial: Parameters<typeof sidebarState.set>[0]) => sidebarState.set(partial),
  showingThumbnails: () => session.thumbnailsShown.get().shown,
  exports: () => exports,
  toast: () => messages.toast.get().message,
  setHidden: (h: boolean) => switches.hideMarkup.set({ hidden: h }),
  markWithMarkup: (pageIndex: number) =>
    doc.edit((list) =>
      list.map((e, i) =>
        i === pageIndex ? { ...e, markup: { items: [], removed: ["9R"] } } : e,
      ),
    ),
  deleteSelected: () => operations.deletePages(),
  selectPage: (index: number) => {
    const id = doc.pages[index].id;
    doc.selection.set({ ids: new Set([id]), anchor: id });
  },
  trackFileDrag: (x: number, y: number) => session.dropTarget.trackFileDrag(x, y),
  endFileDrag: () => session.dropTarget.endFileDrag(),
  dropGapAt: (x: number, y: number) => session.dropTarget.dropGapAt(x, y),
};
(window as unknown as { sb: typeof api }).sb = api;

createRoot(document.getElementById("sidebar-slot")!).render(<Harness />);
