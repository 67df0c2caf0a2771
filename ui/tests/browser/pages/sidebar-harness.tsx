// Mounts the sidebar over a real EditableDocument (with an in-memory engine) for browser tests.
// Query: pages=N, w=, h= (page size in points), tall=K (page K is 1 × 10 points), outline=1,
// frame=px (height of the sidebar frame), closed=1 (leave the stored open state alone).
import { createRoot } from "react-dom/client";
import { useEffect, useState } from "react";
import { EditableDocument } from "../../../src/document/editableDocument";
import * as pageOps from "../../../src/document/pageOperations";
import type { PageRef } from "../../../src/document/pageRef";
import { FakeEngine, fakeSource, type FakePage } from "../../../src/document/testing/fakeEngine";
import type { OutlineNode } from "../../../src/engine/types";
import { toastStore } from "../../../src/state/messages";
import { viewerController, viewerState } from "../../../src/state/viewer";
import { Sidebar } from "../../../src/sidebar/Sidebar";
import { dropGapAt, endFileDrag, trackFileDrag } from "../../../src/sidebar/dropTarget";
import { sidebarState, sidebarThumbnails } from "../../../src/sidebar/sidebarState";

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

viewerState.set({ page: 1, pageCount: count });
viewerController.set({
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
let setHidden: (hidden: boolean) => void = () => {};

function Harness() {
  const [hidden, setHiddenState] = useState(false);
  setHidden = setHiddenState;
  useEffect(() => {
    document.body.dataset.ready = "1";
  }, []);
  return (
    <Sidebar
      doc={doc}
      operations={pageOps}
      markupHidden={hidden}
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
  showingThumbnails: () => sidebarThumbnails.get().thumbnails,
  exports: () => exports,
  toast: () => toastStore.get().message,
  setHidden: (h: boolean) => setHidden(h),
  markWithMarkup: (pageIndex: number) =>
    doc.edit((list) =>
      list.map((e, i) =>
        i === pageIndex ? { ...e, markup: { items: [], removed: ["9R"] } } : e,
      ),
    ),
  deleteSelected: () => pageOps.deletePages(doc),
  selectPage: (index: number) => {
    const id = doc.pages[index].id;
    doc.selection.set({ ids: new Set([id]), anchor: id });
  },
  trackFileDrag,
  endFileDrag,
  dropGapAt: (x: number, y: number) => dropGapAt(x, y)?.gap ?? null,
};
(window as unknown as { sb: typeof api }).sb = api;

createRoot(document.getElementById("sidebar-slot")!).render(<Harness />);
