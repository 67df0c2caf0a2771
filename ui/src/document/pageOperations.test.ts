import { describe, expect, test, vi } from "vitest";
import { EditableDocument } from "./editableDocument";
import {
  deletePages,
  insertBlankPage,
  insertionPoint,
  insertPagesFromFiles,
  movePages,
  rotatePages,
  targetEntries,
} from "./pageOperations";
import { rotateEntries } from "./pageList";
import type { PageList } from "./pageRef";
import { FakeEngine, fakePages, fakeSource, type FakeFile } from "./testing/fakeEngine";

/** A document over `main.pdf` whose inserted files are looked up by name in `files`. */
function makeDoc(main: FakeFile, files: Record<string, FakeFile> = {}, openGate?: Promise<void>) {
  const engines: FakeEngine[] = [];
  const doc = new EditableDocument(
    { engine: FakeEngine.opened(main), source: fakeSource("main.pdf") },
    {
      createEngine: () => {
        const engine = FakeEngine.closedOver(files);
        engine.openGate = openGate;
        engines.push(engine);
        return engine;
      },
    },
  );
  const insert = (names: string[], gap?: number) =>
    insertPagesFromFiles(doc, names.map(fakeSource), gap === undefined ? { currentPage: 1 } : { gap });
  return { doc, engines, insert };
}

const describeList = (list: PageList): string[] =>
  list.map((e) =>
    e.kind === "source"
      ? `${e.source}:${e.index + 1}${e.rotation ? `@${e.rotation}` : ""}`
      : `blank ${e.width}x${e.height}`,
  );

const select = (doc: EditableDocument, positions: number[]) => {
  const ids = positions.map((n) => doc.pages[n - 1].id);
  doc.selection.set({ ids: new Set(ids), anchor: ids[0] ?? null });
};

describe("targets and insertion point", () => {
  test.each([
    ["the selection, in list order", [4, 2], 3, ["main:2", "main:4"], 4],
    ["the current page without a selection", [], 3, ["main:3"], 3],
    ["nothing without either", [], 0, [], 5],
  ])("%s", (_name, selected, currentPage, expected, gap) => {
    const { doc } = makeDoc({ pages: fakePages(5) });
    select(doc, selected);
    expect(describeList(targetEntries(doc, currentPage))).toEqual(expected);
    expect(insertionPoint(doc, currentPage)).toBe(gap);
  });
});

describe("rotate, move and delete", () => {
  test("rotating left from 0 gives 270; right four times gives 0 in four steps", async () => {
    const { doc } = makeDoc({ pages: fakePages(2) });
    expect(await rotatePages(doc, -90, 2)).toEqual({ done: true, messages: [] });
    expect(describeList(doc.pages)).toEqual(["main:1", "main:2@270"]);
    doc.undo();
    for (let i = 0; i < 4; i++) await rotatePages(doc, 90, 2);
    expect(describeList(doc.pages)).toEqual(["main:1", "main:2"]);
    expect(doc.getSnapshot().past).toHaveLength(4);
  });

  test("with no target, rotate changes nothing and adds no step", async () => {
    const { doc } = makeDoc({ pages: fakePages(2) });
    const before = doc.getSnapshot();
    await rotatePages(doc, 90, 0);
    expect(doc.getSnapshot()).toBe(before);
  });

  test("moving pages 2 and 3 to gap 0, then to a gap that changes nothing", async () => {
    const { doc } = makeDoc({ pages: fakePages(5) });
    const ids = new Set([doc.pages[1].id, doc.pages[2].id]);
    await movePages(doc, ids, 2);
    expect(doc.canUndo).toBe(false);
    await movePages(doc, ids, 0);
    expect(describeList(doc.pages)).toEqual(["main:2", "main:3", "main:1", "main:4", "main:5"]);
  });

  test("deleting every page is refused and changes neither list nor history", async () => {
    const { doc } = makeDoc({ pages: fakePages(3) });
    select(doc, [1, 2, 3]);
    const before = doc.getSnapshot();
    expect(await deletePages(doc, 1)).toEqual({ done: false, messages: ["A document needs at least one page."] });
    expect(doc.getSnapshot()).toBe(before);
  });

  test("deleting the selected pages removes them in one step and clears the selection", async () => {
    const { doc } = makeDoc({ pages: fakePages(4) });
    select(doc, [2, 4]);
    expect((await deletePages(doc, 1)).done).toBe(true);
    expect(describeList(doc.pages)).toEqual(["main:1", "main:3"]);
    expect(doc.selection.get()).toEqual({ ids: new Set(), anchor: null });
    expect(doc.getSnapshot().past).toHaveLength(1);
  });

  test("deleting with no target does nothing", async () => {
    const { doc } = makeDoc({ pages: fakePages(2) });
    await deletePages(doc, 0);
    expect(doc.canUndo).toBe(false);
  });
});

describe("the edit guard", () => {
  test.each([
    ["rotate", (doc: EditableDocument) => rotatePages(doc, -90, 1)],
    ["delete", (doc: EditableDocument) => deletePages(doc, 1)],
    ["insert blank", (doc: EditableDocument) => insertBlankPage(doc, 1)],
    ["move", (doc: EditableDocument) => movePages(doc, new Set([doc.pages[1].id]), 0)],
    ["insert files", (doc: EditableDocument) => insertPagesFromFiles(doc, [fakeSource("b.pdf")], { currentPage: 1 })],
  ])("%s on an encrypted main file reports why and changes nothing", async (_name, op) => {
    const { doc } = makeDoc({ pages: fakePages(2), encrypted: true });
    const before = doc.getSnapshot();
    expect(await op(doc)).toEqual({
      done: false,
      messages: ["“main.pdf” is encrypted. Its pages can be viewed but not changed."],
    });
    expect(doc.getSnapshot()).toBe(before);
  });
});

describe("insert blank page", () => {
  test("after a landscape page turned 90 degrees it is a portrait page of the displayed size", async () => {
    const { doc } = makeDoc({ pages: [{ width: 842, height: 595 }, ...fakePages(1)] });
    doc.edit((list) => rotateEntries(list, new Set([list[0].id]), 90));
    expect((await insertBlankPage(doc, 1)).done).toBe(true);
    expect(describeList(doc.pages)).toEqual(["main:1@90", "blank 595x842", "main:2"]);
    const blank = doc.pages[1];
    expect(blank.rotation).toBe(0);
    expect(doc.selection.get()).toEqual({ ids: new Set([blank.id]), anchor: blank.id });
  });

  test("without a target it goes to the end, sized like the last page", async () => {
    const { doc } = makeDoc({ pages: [{ width: 300, height: 400 }] });
    await insertBlankPage(doc, 0);
    expect(describeList(doc.pages)).toEqual(["main:1", "blank 300x400"]);
  });
});

describe("insert pages from files", () => {
  const two = { pages: fakePages(2) };
  const locked = { pages: fakePages(3), password: "secret" };

  test("a password-protected first file is skipped; the second is inserted and selected", async () => {
    const library = { "locked.pdf": locked, "b.pdf": two };
    const { doc, engines, insert } = makeDoc({ pages: fakePages(2) }, library);
    expect(await insert(["locked.pdf", "b.pdf"])).toEqual({
      done: true,
      messages: ["“locked.pdf” is password-protected and cannot be inserted."],
    });
    expect(describeList(doc.pages)).toEqual(["main:1", "src1:1", "src1:2", "main:2"]);
    expect(engines[0].closed).toBe(true);
    expect(engines[1].closed).toBe(false);
    const inserted = doc.pages.slice(1, 3).map((e) => e.id);
    expect(doc.selection.get()).toEqual({ ids: new Set(inserted), anchor: inserted[0] });
    expect(doc.getSnapshot().past).toHaveLength(1);
  });

  const damaged = "This file is not a valid PDF, or it is damaged.";
  test.each([
    [
      "encrypted",
      { pages: fakePages(1), encrypted: true },
      "“x.pdf” is encrypted and cannot be inserted.",
    ],
    ["broken", { pages: [], invalid: damaged }, `“x.pdf” could not be inserted: ${damaged}`],
  ])("an %s file is reported, closed and skipped", async (_name, file, message) => {
    const { doc, engines, insert } = makeDoc({ pages: fakePages(1) }, { "x.pdf": file });
    const before = doc.getSnapshot();
    expect((await insert(["x.pdf"])).messages).toEqual([message]);
    expect(engines[0].closed).toBe(true);
    expect(doc.getSnapshot()).toBe(before);
  });

  test("all files go in one step, in order, at the given gap; the failures are reported", async () => {
    const { doc, insert } = makeDoc(
      { pages: fakePages(2) },
      { "a.pdf": two, "bad.pdf": { pages: [], invalid: "boom" }, "c.pdf": { pages: fakePages(1) } },
    );
    const outcome = await insert(["a.pdf", "bad.pdf", "c.pdf", "a.pdf"], 0);
    expect(describeList(doc.pages)).toEqual(["src1:1", "src1:2", "src2:1", "src3:1", "src3:2", "main:1", "main:2"]);
    expect(outcome.messages).toEqual(["“bad.pdf” could not be inserted: boom"]);
    expect(doc.canUndo).toBe(true);
    doc.undo();
    expect(describeList(doc.pages)).toEqual(["main:1", "main:2"]);
  });

  test("the same file inserted twice keeps separate entries with their own ids", async () => {
    const { doc, insert } = makeDoc({ pages: fakePages(1) }, { "a.pdf": { pages: fakePages(1) } });
    await insert(["a.pdf"]);
    await insert(["a.pdf"]);
    expect(describeList(doc.pages)).toEqual(["main:1", "src1:1", "src2:1"]);
    doc.edit((list) => rotateEntries(list, new Set([list[1].id]), 90));
    expect(describeList(doc.pages)).toEqual(["main:1", "src1:1@90", "src2:1"]);
  });

  test("a document closed while a file opens closes that file's engine and edits nothing", async () => {
    let release!: () => void;
    const gate = new Promise<void>((resolve) => (release = resolve));
    const { doc, engines, insert } = makeDoc({ pages: fakePages(1) }, { "a.pdf": two }, gate);
    const pending = insert(["a.pdf"]);
    await vi.waitFor(() => expect(engines).toHaveLength(1));
    await doc.close();
    release();
    await pending;
    expect(engines[0].closed).toBe(true);
    expect(describeList(doc.pages)).toEqual(["main:1"]);
  });
});
