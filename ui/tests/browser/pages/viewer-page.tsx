// Test page: a PageView of a session over an EditableDocument of a painting engine, configured by
// the query:
// pages=N (letter pages), sizes=w x h,... , initial=JSON position, dark=1, fail=3,4, holdSizes=1,
// holdRenders=1 (no picture until t.engine.releaseRenders()).
import { createRoot } from "react-dom/client";
import { Tooltip } from "radix-ui";
import { useState } from "react";
import { deletePages, EditableDocument } from "../../../src/document";
import { DocumentSession } from "../../../src/session/documentSession";
import { createDisplaySwitches } from "../../../src/session/switches";
import { PageNumberField } from "../../../src/viewer/PageNumberField";
import { PageView, type ReadingPosition } from "../../../src/viewer/PageView";
import { PaintingEngine, type FixturePage } from "./viewer-fixture";

const query = new URLSearchParams(location.search);
const count = Number(query.get("pages") ?? "5");
const sizes: FixturePage[] = query.get("sizes")
  ? query.get("sizes")!.split(",").map((s) => {
      const [width, height] = s.split("x").map(Number);
      return { width, height };
    })
  : Array.from({ length: count }, () => ({ width: 612, height: 792 }));
const texts = query.get("text");
const pages = sizes.map((s) => (texts ? { ...s, text: texts } : s) as FixturePage);

const engine = new PaintingEngine(pages);
for (const n of (query.get("fail") ?? "").split(",").filter(Boolean)) engine.failing.add(Number(n));
if (query.get("holdSizes")) engine.holdSizes();
if (query.get("holdRenders")) engine.holdRenders();
const source = { name: "test.pdf", size: 1, key: "k-1", readRange: async () => new Uint8Array() };
const doc = new EditableDocument({ engine, source });
const switches = createDisplaySwitches(null);
switches.darkPages.set({ on: query.get("dark") === "1" });
const session = new DocumentSession(doc, switches);
const positions: ReadingPosition[] = [];
const errors: string[] = [];
const originalError = console.error;
console.error = (...args: unknown[]) => {
  errors.push(args.map(String).join(" "));
  originalError(...args);
};

let setMounted: (on: boolean) => void = () => undefined;

function App() {
  const [mounted, mount] = useState(true);
  setMounted = mount;
  return (
    <Tooltip.Provider delayDuration={500} skipDelayDuration={200}>
      <div id="bar">
        <PageNumberField session={session} />
      </div>
      <div id="host">
        {mounted && (
          <PageView
            session={session}
            initialPosition={query.get("initial") ? JSON.parse(query.get("initial")!) : null}
            onPosition={(p) => positions.push(p)}
          />
        )}
      </div>
    </Tooltip.Provider>
  );
}

createRoot(document.getElementById("root")!).render(<App />);

const copied: string[] = [];
document.addEventListener("copy", (event) => {
  copied.push(event.clipboardData?.getData("text/plain") ?? "");
});

Object.assign(window, {
  viewerTest: {
    doc,
    engine,
    positions,
    errors,
    copied,
    viewerState: session.viewerState,
    searchState: session.search.store,
    hideMarkupStore: switches.hideMarkup,
    controller: () => session.viewer.get(),
    setMounted: (on: boolean) => setMounted(on),
    setDark: (on: boolean) => switches.darkPages.set({ on }),
    deleteCurrent: () => deletePages(doc, session.currentPage),
  },
});
