import { describe, expect, test } from "vitest";
import { EditableDocument } from "../document/editableDocument";
import { FakeEngine, fakePages, fakeSource } from "../document/testing/fakeEngine";
import { DocumentSession } from "./documentSession";
import { createDisplaySwitches } from "./switches";

function session(switches = createDisplaySwitches(null)) {
  const engine = FakeEngine.opened({ pages: fakePages(3).map((p, i) => ({ ...p, text: `page ${i + 1} needle` })) });
  return { engine, session: new DocumentSession(new EditableDocument({ engine, source: fakeSource("a.pdf") }), switches) };
}

describe("DocumentSession", () => {
  test("two sessions keep their search, viewer state and drop target apart but share the switches", async () => {
    const switches = createDisplaySwitches(null);
    const a = session(switches).session;
    const b = session(switches).session;
    a.viewerState.set({ page: 2 });
    await a.search.runSearch(a.document, "needle", a.searchFromPage);
    a.dropTarget.register({ gapAt: () => 0, showGap: () => {} });
    expect(a.search.store.get().matches).toHaveLength(3);
    expect(a.search.store.get().current).toBe(1);
    expect(b.search.store.get().matches).toEqual([]);
    expect(b.currentPage).toBe(0);
    expect(b.dropTarget.trackFileDrag(1, 1)).toBe(false);
    switches.hideMarkup.set({ hidden: true });
    expect(a.hideMarkup.get().hidden && b.hideMarkup.get().hidden).toBe(true);
  });

  test.each([
    [0, 1],
    [1, 1],
    [3, 3],
  ])("with page %i reported a search starts from page %i", (page, from) => {
    const { session: s } = session();
    s.viewerState.set({ page });
    expect(s.searchFromPage).toBe(from);
  });

  test("closing ends the search and closes the document with its engine", async () => {
    const { session: s, engine } = session();
    s.search.openSearch();
    await s.search.runSearch(s.document, "needle", 1);
    await s.close();
    expect(s.search.store.get()).toMatchObject({ open: false, matches: [] });
    expect(s.document.closed).toBe(true);
    expect(engine.closed).toBe(true);
  });

  test("the dirty flag and its notices are the document's", () => {
    const { session: s } = session();
    let heard = 0;
    s.subscribe(() => heard++);
    s.document.edit((list) => list.slice(1));
    expect([s.dirty, heard]).toEqual([true, 1]);
  });
});

describe("dark pages", () => {
  test("loads from storage and writes every change back", () => {
    const stored = new Map<string, string>([["korvia.darkPages", "1"]]);
    const storage = { getItem: (k: string) => stored.get(k) ?? null, setItem: (k: string, v: string) => void stored.set(k, v) };
    const { darkPages } = createDisplaySwitches(storage);
    expect(darkPages.get().on).toBe(true);
    darkPages.set({ on: false });
    expect(stored.get("korvia.darkPages")).toBe("0");
  });

  test("a storage that refuses costs only the setting", () => {
    const storage = {
      getItem: () => {
        throw new Error("blocked");
      },
      setItem: () => {
        throw new Error("full");
      },
    };
    const { darkPages } = createDisplaySwitches(storage);
    expect(darkPages.get().on).toBe(false);
    expect(() => darkPages.set({ on: true })).not.toThrow();
  });
});
