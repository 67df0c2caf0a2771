import { describe, expect, test } from "vitest";
import { translateItem } from "./geometry";
import {
  addItem,
  addItems,
  editFileAnnotation,
  refsToHide,
  removeFileAnnotation,
  removeItems,
  resolveSelection,
  updateItems,
  type MarkupCarrier,
} from "./pageMarkup";
import type { FileAnnotation, MarkupItem } from "./types";

const note = (id: string, origin?: string): MarkupItem => ({
  id,
  kind: "note",
  color: "#ffd400",
  opacity: 1,
  at: { x: 10, y: 10 },
  text: "",
  ...(origin === undefined ? {} : { origin }),
});
const converted = note("f12R", "12R");
const file: FileAnnotation = { ref: "12R", subtype: "Text", rect: { x: 10, y: -10, w: 20, h: 20 }, markup: converted };
const caret: FileAnnotation = { ref: "9R", subtype: "Caret", rect: { x: 0, y: 0, w: 5, h: 5 }, markup: null };

const pages: readonly MarkupCarrier[] = [
  { id: "p1" },
  { id: "p2", markup: { items: [note("m1"), note("m2")], removed: ["3R"] } },
];
const moved = (item: MarkupItem) => translateItem(item, 5, 0);
const same = (item: MarkupItem) => item;

describe("page-list changes", () => {
  test("add appends and shares the untouched entries; a page without markup gets some", () => {
    const next = addItem(pages, "p1", note("m3"));
    expect(next[0].markup).toEqual({ items: [note("m3")], removed: [] });
    expect(next[1]).toBe(pages[1]);
    expect(pages[0].markup).toBeUndefined();
  });

  test.each([
    { name: "an unknown page", pageId: "p9", item: note("m3") },
    { name: "a duplicate id", pageId: "p2", item: note("m1") },
    { name: "an origin listed as removed", pageId: "p2", item: note("f3R", "3R") },
  ])("add refuses $name and returns the same list", ({ pageId, item }) => {
    expect(addItem(pages, pageId, item)).toBe(pages);
  });

  test("several additions on two pages come back as one list", () => {
    const next = addItems(pages, [
      { pageId: "p1", item: note("m4") },
      { pageId: "p2", item: note("m5") },
    ]);
    expect(next[0].markup?.items.map((i) => i.id)).toEqual(["m4"]);
    expect(next[1].markup?.items.map((i) => i.id)).toEqual(["m1", "m2", "m5"]);
  });

  test("update replaces the listed items only, and returns the same list when nothing changes", () => {
    const next = updateItems(pages, "p2", new Set(["m2"]), moved);
    expect(next[1].markup?.items[0]).toBe(pages[1].markup?.items[0]);
    expect(next[1].markup?.items[1]).toMatchObject({ at: { x: 15, y: 10 } });
    expect(next[1].markup?.removed).toBe(pages[1].markup?.removed);
    expect(updateItems(pages, "p2", new Set(["m2"]), same)).toBe(pages);
    expect(updateItems(pages, "p2", new Set(["nope"]), moved)).toBe(pages);
  });

  test("removing an edited file annotation twice lists its ref once", () => {
    const edited = editFileAnnotation(pages, "p2", converted, moved);
    const once = removeItems(edited, "p2", new Set(["f12R"]));
    expect(once[1].markup?.removed).toEqual(["3R", "12R"]);
    const twice = removeFileAnnotation(once, "p2", "12R");
    expect(twice).toBe(once);
    expect(removeItems(once, "p2", new Set(["f12R"]))).toBe(once);
    // Even a page whose item's origin is already listed keeps the ref once.
    const odd: MarkupCarrier[] = [{ id: "p1", markup: { items: [note("f3R", "3R")], removed: ["3R"] } }];
    expect(removeItems(odd, "p1", new Set(["f3R"]))[0].markup).toEqual({ items: [], removed: ["3R"] });
  });

  test("removing a file annotation an item stands for changes nothing; others are listed", () => {
    const edited = editFileAnnotation(pages, "p2", converted, moved);
    expect(removeFileAnnotation(edited, "p2", "12R")).toBe(edited);
    expect(removeFileAnnotation(pages, "p1", "9R")[0].markup).toEqual({ items: [], removed: ["9R"] });
  });

  test("editing a file annotation keeps one item per origin", () => {
    const first = editFileAnnotation(pages, "p2", converted, moved);
    const second = editFileAnnotation(first, "p2", converted, moved);
    const items = second[1].markup?.items ?? [];
    expect(items.filter((i) => i.origin === "12R")).toEqual([{ ...converted, at: { x: 20, y: 10 } }]);
    expect(editFileAnnotation(first, "p2", converted, same)).toBe(first);
  });

  test("editing keeps the origin even when the change drops it, and does nothing once removed", () => {
    const dropOrigin = (item: MarkupItem): MarkupItem => {
      const { origin: _origin, ...rest } = item;
      return { ...rest, color: "#000000" } as MarkupItem;
    };
    expect(editFileAnnotation(pages, "p1", converted, dropOrigin)[0].markup?.items[0].origin).toBe("12R");
    const removed = removeFileAnnotation(pages, "p1", "12R");
    expect(editFileAnnotation(removed, "p1", converted, moved)).toBe(removed);
  });

  test("refs to hide: removed refs and item origins", () => {
    const edited = editFileAnnotation(pages, "p2", converted, moved);
    expect([...refsToHide(edited[1])].sort()).toEqual(["12R", "3R"]);
    expect(refsToHide(pages[0]).size).toBe(0);
  });
});

describe("resolve selection", () => {
  test.each([
    { name: "an item by id", list: pages, selection: { pageId: "p2", id: "m2" }, item: "m2", ref: undefined },
    { name: "a file annotation not yet edited", list: pages, selection: { pageId: "p1", id: "f12R", file }, item: "f12R", ref: "12R" },
    { name: "a file annotation without an item form", list: pages, selection: { pageId: "p1", id: "f9R", file: caret }, item: null, ref: "9R" },
    {
      name: "an edited file annotation: its item wins",
      list: editFileAnnotation(pages, "p1", converted, moved),
      selection: { pageId: "p1", id: "f12R", file },
      item: "f12R",
      ref: "12R",
    },
  ])("$name", ({ list, selection, item, ref }) => {
    const resolved = resolveSelection(list, selection);
    expect(resolved?.item?.id ?? null).toBe(item);
    expect(resolved?.file?.ref).toBe(ref);
  });

  test("nothing for a gone page, a gone item or a removed annotation", () => {
    expect(resolveSelection(pages, { pageId: "p9", id: "m1" })).toBeNull();
    expect(resolveSelection(pages, { pageId: "p2", id: "m9" })).toBeNull();
    expect(resolveSelection(removeFileAnnotation(pages, "p1", "12R"), { pageId: "p1", id: "f12R", file })).toBeNull();
    expect(resolveSelection(pages, null)).toBeNull();
  });
});
