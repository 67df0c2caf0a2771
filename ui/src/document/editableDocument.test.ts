import { describe, expect, test, vi } from "vitest";
import { RenderCancelledError } from "../engine/errors";
import type { MarkupItem, PageMarkup } from "../markup/types";
import {
  EditableDocument,
  type EditableDocumentOptions,
  type RenderRefOptions,
} from "./editableDocument";
import { deleteEntries, insertEntries, moveEntries, rotateEntries, updateEntry } from "./pageList";
import { blankEntry, type PageRef } from "./pageRef";
import { ThumbnailCache } from "./thumbnailCache";
import {
  fakeCanvas,
  FakeEngine,
  fakePages,
  fakeSource,
  type FakeFile,
} from "./testing/fakeEngine";

function makeDoc(file: FakeFile, options: EditableDocumentOptions = {}) {
  const engine = FakeEngine.opened(file);
  const doc = new EditableDocument({ engine, source: fakeSource("main.pdf"), password: "pw" }, options);
  return { doc, engine };
}

const square = (id: string, origin?: string): MarkupItem => ({
  id,
  kind: "square",
  color: "#ff0000",
  opacity: 1,
  rect: { x: 10, y: 20, w: 30, h: 40 },
  strokeWidth: 1,
  fill: null,
  ...(origin ? { origin } : {}),
});

const setMarkup = (id: string, markup: PageMarkup) => (list: readonly PageRef[]) =>
  updateEntry(list, id, (e) => ({ ...e, markup }));

describe("construction and history", () => {
  test("one entry per main page, clean, and the engine's open is refused on the document", async () => {
    const { doc } = makeDoc({ pages: fakePages(3) });
    expect(doc.pages.map((e) => (e.kind === "source" ? [e.source, e.index, e.rotation] : []))).toEqual([
      ["main", 0, 0],
      ["main", 1, 0],
      ["main", 2, 0],
    ]);
    expect([doc.dirty, doc.canUndo, doc.canRedo]).toEqual([false, false, false]);
    await expect(doc.open()).rejects.toThrow("Open the source engine, then wrap it.");
    const closed = new FakeEngine({ pages: fakePages(1) });
    expect(() => new EditableDocument({ engine: closed, source: fakeSource("x.pdf") })).toThrow(
      "Open the source engine, then wrap it.",
    );
  });

  test("edits notify listeners with a new snapshot; empty changes notify nobody", () => {
    const { doc } = makeDoc({ pages: fakePages(2) });
    const listener = vi.fn();
    const unsubscribe = doc.subscribe(listener);
    const before = doc.getSnapshot();
    doc.edit((list) => list);
    doc.undo();
    doc.redo();
    expect(listener).not.toHaveBeenCalled();
    doc.edit((list) => rotateEntries(list, new Set([list[0].id]), 90));
    expect(listener).toHaveBeenCalledTimes(1);
    expect(doc.getSnapshot()).not.toBe(before);
    expect([doc.dirty, doc.canUndo]).toEqual([true, true]);
    doc.undo();
    expect([doc.dirty, doc.canRedo]).toEqual([false, true]);
    unsubscribe();
    doc.redo();
    expect(listener).toHaveBeenCalledTimes(2);
    expect(doc.dirty).toBe(true);
  });

  test("history changes prune the page selection, setting the store only when something went", () => {
    const { doc } = makeDoc({ pages: fakePages(4) });
    const [a, b, c] = doc.pages.map((e) => e.id);
    doc.selection.set({ ids: new Set([a, b]), anchor: b });
    const selectionChanges = vi.fn();
    doc.selection.subscribe(selectionChanges);
    doc.edit((list) => rotateEntries(list, new Set([c]), 90));
    expect(selectionChanges).not.toHaveBeenCalled();
    doc.edit((list) => deleteEntries(list, new Set([b])));
    expect(selectionChanges).toHaveBeenCalledTimes(1);
    expect(doc.selection.get()).toEqual({ ids: new Set([a]), anchor: null });
  });

  test("the markup selection is cleared once it no longer resolves", () => {
    const { doc } = makeDoc({ pages: fakePages(2) });
    const page = doc.pages[0].id;
    doc.edit(setMarkup(page, { items: [square("m1")], removed: [] }));
    doc.markupSelection.set({ current: { pageId: page, id: "m1" } });
    doc.edit((list) => rotateEntries(list, new Set([page]), 90));
    expect(doc.markupSelection.get().current).toEqual({ pageId: page, id: "m1" });
    doc.edit(setMarkup(page, { items: [], removed: [] }));
    expect(doc.markupSelection.get().current).toBeNull();
  });
});

describe("page access", () => {
  test("page numbers outside the list and unknown sources are refused", () => {
    const { doc } = makeDoc({ pages: fakePages(2) });
    for (const n of [0, 3, 1.5]) {
      expect(() => doc.ref(n)).toThrow(RangeError);
      expect(() => doc.getPageSize(n)).toThrow(`No page ${n}`);
    }
    const stray: PageRef = { kind: "source", id: "p-x", source: "src9", index: 0, rotation: 0 };
    expect(() => doc.sizeOf(stray)).toThrow("Unknown source src9");
    expect(() => doc.getSource("src9")).toThrow("Unknown source src9");
  });

  test("sizes follow the edited order and the entry's rotation", () => {
    const { doc } = makeDoc({
      pages: [
        { width: 600, height: 800 },
        { width: 800, height: 500, rotate: 90 },
      ],
    });
    doc.edit((list) => moveEntries(rotateEntries(list, new Set([list[0].id]), 90), new Set([list[1].id]), 0));
    doc.edit((list) => insertEntries(list, [{ ...blankEntry(100, 200), rotation: 270 }], 2));
    expect([1, 2, 3].map((n) => doc.getPageSize(n))).toEqual([
      { width: 500, height: 800 },
      { width: 800, height: 600 },
      { width: 200, height: 100 },
    ]);
    expect(doc.pageKey(2)).toBe(`${doc.pages[1].id}:90`);
  });

  test("geometry and view transform of blank and rotated source entries", async () => {
    const { doc } = makeDoc({ pages: [{ width: 600, height: 800, rotate: 90 }] });
    doc.edit((list) => rotateEntries(list, new Set([list[0].id]), 90));
    const blank = blankEntry(100, 200);
    expect(await doc.geometryOf(blank)).toEqual({ view: [0, 0, 100, 200], rotate: 0, userUnit: 1 });
    expect(await doc.transformOf(blank)).toEqual([1, 0, 0, -1, 0, 200]);
    // The file's 90 plus the editor's 90: the page is upside down.
    expect(await doc.transformOf(doc.ref(1))).toEqual([-1, 0, 0, 1, 600, 0]);
  });

  test("blank entries have no text, baselines, annotations or overlay", async () => {
    const { doc } = makeDoc({ pages: fakePages(1) });
    doc.edit((list) => insertEntries(list, [blankEntry(10, 10)], 0));
    expect(await doc.getTextContent(1)).toEqual({ text: "", runs: [] });
    expect(await doc.getTextBaselines(1)).toEqual([]);
    expect(await doc.getAnnotations(1)).toEqual([]);
    const container = { replaceChildren: vi.fn() } as unknown as HTMLElement;
    const task = doc.renderTextLayer(1, 1, container);
    await task.promise;
    expect(task.runElements).toEqual([]);
    expect(await doc.getTextContent(2)).toEqual({ text: "page 1", runs: [{ str: "page 1", start: 0 }] });
    expect(await doc.getTextBaselines(2)).toHaveLength(1);
  });

  test("replacedOf lists removed refs and item origins", () => {
    const { doc } = makeDoc({ pages: fakePages(1) });
    const entry: PageRef = {
      ...doc.pages[0],
      markup: { items: [square("m1"), square("f9R", "9R")], removed: ["3R", "4R2"] },
    };
    expect([...doc.replacedOf(entry)].sort()).toEqual(["3R", "4R2", "9R"]);
    expect(doc.replacedOf(doc.pages[0]).size).toBe(0);
  });

  test("search walks the edited list, skips broken pages and stops when aborted", async () => {
    const { doc } = makeDoc({
      pages: [
        { width: 10, height: 10, text: "alpha beta" },
        { width: 10, height: 10, text: "beta", brokenText: true },
        { width: 10, height: 10, text: "gamma Beta beta" },
      ],
    });
    doc.edit((list) => moveEntries(list, new Set([list[2].id]), 0));
    doc.edit((list) => insertEntries(list, [blankEntry(10, 10)], 1));
    // Edited order: file page 3, blank, file page 1, file page 2 (broken).
    const reported: [number, number][] = [];
    const matches = await doc.search("beta", {
      onPageResults: (page, hits) => reported.push([page, hits.length]),
    });
    expect(matches).toEqual([
      { page: 1, start: 6, end: 10 },
      { page: 1, start: 11, end: 15 },
      { page: 3, start: 6, end: 10 },
    ]);
    expect(reported).toEqual([
      [1, 2],
      [2, 0],
      [3, 1],
    ]);
    expect(await doc.search("beta", { caseSensitive: true })).toHaveLength(2);
    const abort = new AbortController();
    const aborted = doc.search("beta", {
      signal: abort.signal,
      onPageResults: () => abort.abort(),
    });
    await expect(aborted).rejects.toThrow("Search aborted");
  });

  test("the outline is read once and mapped to the present list", async () => {
    const outline = [
      { title: "A", page: 1, children: [] },
      { title: "B", page: 2, children: [] },
      { title: "C", page: 3, children: [] },
    ];
    const { doc, engine } = makeDoc({ pages: fakePages(3), outline });
    const read = vi.spyOn(engine, "getOutline");
    expect((await doc.getOutline()).map((n) => n.page)).toEqual([1, 2, 3]);
    doc.edit((list) => deleteEntries(list, new Set([list[1].id])));
    expect((await doc.getOutline()).map((n) => n.page)).toEqual([1, null, 2]);
    expect(read).toHaveBeenCalledTimes(1);
  });

  test("the encrypted-file message comes from the main info, read once", async () => {
    const engine = FakeEngine.opened({ pages: fakePages(1), encrypted: true });
    const info = vi.spyOn(engine, "getInfo");
    const doc = new EditableDocument({ engine, source: fakeSource("main.pdf") });
    for (let i = 0; i < 2; i++) {
      expect(await doc.editBlockedReason()).toBe(
        "“main.pdf” is encrypted. Its pages can be viewed but not changed.",
      );
    }
    expect(await doc.getInfo()).toEqual({ encrypted: true, hasSignatures: false });
    expect(info).toHaveBeenCalledTimes(1);
    const plain = makeDoc({ pages: fakePages(1) }).doc;
    expect(await plain.editBlockedReason()).toBeNull();
  });

  test("an info read that fails counts as not encrypted", async () => {
    const engine = FakeEngine.opened({ pages: fakePages(1) });
    engine.getInfo = () => Promise.reject(new Error("worker gone"));
    const doc = new EditableDocument({ engine, source: fakeSource("main.pdf") });
    expect(await doc.editBlockedReason()).toBeNull();
  });
});

describe("renderRef", () => {
  const markup: PageMarkup = { items: [square("m1"), square("f5R", "5R")], removed: ["7R"] };

  function setup() {
    const painter = vi.fn();
    const { doc, engine } = makeDoc({ pages: [{ width: 600, height: 800 }] }, { paintMarkup: painter });
    doc.edit((list) => rotateEntries(setMarkup(list[0].id, markup)(list), new Set([list[0].id]), 90));
    return { doc, engine, painter, entry: doc.pages[0] };
  }

  test("a source entry renders with its rotation and hidden refs, then its markup", async () => {
    const { doc, engine, painter, entry } = setup();
    const canvas = fakeCanvas();
    await doc.renderRef(entry, 0.5, canvas, { hidden: new Set(["99R"]) }).promise;
    expect(engine.renders).toEqual([
      { n: 1, scale: 0.5, extraRotation: 90, hidden: ["5R", "7R", "99R"], hideMarkup: false },
    ]);
    expect(painter).toHaveBeenCalledTimes(1);
    const [, items, matrix] = painter.mock.calls[0];
    expect(items).toBe(markup.items);
    expect(matrix).toEqual([0, 0.5, 0.5, 0, 0, 0]);
  });

  test.each<[string, RenderRefOptions]>([
    ["hideMarkup", { hideMarkup: true }],
    ["drawMarkup false", { drawMarkup: false }],
  ])("%s draws no items", async (_name, options) => {
    const { doc, engine, painter, entry } = setup();
    await doc.renderRef(entry, 1, fakeCanvas(), options).promise;
    expect(painter).not.toHaveBeenCalled();
    expect(engine.renders[0].hideMarkup).toBe(options.hideMarkup ?? false);
  });

  test("cancel stops the base render and the markup step", async () => {
    const { doc, engine, painter, entry } = setup();
    engine.holdRenders = true;
    const task = doc.renderRef(entry, 1, fakeCanvas());
    task.cancel();
    engine.finishRenders();
    await expect(task.promise).rejects.toBeInstanceOf(RenderCancelledError);
    expect(painter).not.toHaveBeenCalled();
  });

  test("markup lands on a base picture the engine shrank", async () => {
    const { doc, engine, painter, entry } = setup();
    engine.renderPage = (_n, _scale, canvas) => {
      canvas.width = 400; // half of the 800 point displayed width at scale 1
      canvas.height = 300;
      return { promise: Promise.resolve(), cancel: () => {} };
    };
    await doc.renderRef(entry, 1, fakeCanvas()).promise;
    expect(painter.mock.calls[0][2]).toEqual([0, 0.5, 0.5, 0, 0, 0]);
  });

  test("a blank entry is a white opaque canvas of its displayed size", async () => {
    const painter = vi.fn();
    const { doc, engine } = makeDoc({ pages: fakePages(1) }, { paintMarkup: painter });
    doc.edit((list) => insertEntries(list, [{ ...blankEntry(100, 50.4), rotation: 90 }], 0));
    const canvas = fakeCanvas();
    // The rotation argument of renderPage is ignored: the entry's own applies.
    await doc.renderPage(1, 2, canvas, 180).promise;
    expect([canvas.width, canvas.height]).toEqual([100, 200]);
    expect(canvas.calls).toEqual(["getContext alpha=false", "fillRect 0 0 100 200 #ffffff"]);
    expect(engine.renders).toEqual([]);
    expect(painter).not.toHaveBeenCalled();
    const tiny = fakeCanvas();
    await doc.renderPage(1, 0.001, tiny).promise;
    expect([tiny.width, tiny.height]).toEqual([1, 1]);
  });
});

describe("close", () => {
  test("forgets passwords, clears thumbnails and listeners, closes every source engine", async () => {
    const thumbnails = new ThumbnailCache();
    const clear = vi.spyOn(thumbnails, "clear");
    const { doc, engine } = makeDoc({ pages: fakePages(1) }, { thumbnails });
    const inserted = FakeEngine.opened({ pages: fakePages(2) });
    const main = doc.main;
    const id = doc.addSource({ engine: inserted, source: fakeSource("b.pdf") });
    expect(id).toBe("src1");
    expect(doc.addSource({ engine: FakeEngine.opened({ pages: fakePages(1) }), source: fakeSource("c.pdf") })).toBe("src2");
    const listener = vi.fn();
    doc.subscribe(listener);
    await doc.close();
    expect(main.password).toBeUndefined();
    expect(clear).toHaveBeenCalled();
    expect([engine.closed, inserted.closed, doc.closed]).toEqual([true, true, true]);
    expect(() => doc.getSource("main")).toThrow("Unknown source main");
    doc.edit((list) => rotateEntries(list, new Set([list[0].id]), 90));
    expect(listener).not.toHaveBeenCalled();
  });
});
