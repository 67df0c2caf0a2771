import { describe, expect, test } from "vitest";
import type { FileAnnotation, MarkupItem } from "../markup/types";
import { sourceEntries, type PageRef } from "./pageRef";
import { prunePageSelection, resolveMarkupSelection, type PageSelection } from "./selection";

describe("prunePageSelection", () => {
  const list = sourceEntries("main", 3);
  const [a, b, c] = list.map((e) => e.id);

  test.each<[string, PageSelection, PageSelection | "same"]>([
    ["everything present", { ids: new Set([a, b]), anchor: a }, "same"],
    ["empty", { ids: new Set(), anchor: null }, "same"],
    ["a gone id", { ids: new Set([a, "gone"]), anchor: a }, { ids: new Set([a]), anchor: a }],
    ["a gone anchor", { ids: new Set([c]), anchor: "gone" }, { ids: new Set([c]), anchor: null }],
    ["all gone", { ids: new Set(["x", "y"]), anchor: "x" }, { ids: new Set(), anchor: null }],
  ])("%s", (_name, selection, expected) => {
    const pruned = prunePageSelection(selection, list);
    if (expected === "same") expect(pruned).toBe(selection);
    else expect(pruned).toEqual(expected);
  });

  test("ids of b stay when b is still in the list", () => {
    expect(prunePageSelection({ ids: new Set([b]), anchor: b }, list).ids.has(b)).toBe(true);
  });
});

describe("resolveMarkupSelection", () => {
  const item: MarkupItem = {
    id: "m7",
    kind: "square",
    color: "#000000",
    opacity: 1,
    rect: { x: 0, y: 0, w: 10, h: 10 },
    strokeWidth: 1,
    fill: null,
  };
  const converted: MarkupItem = { ...item, id: "f12R", origin: "12R" };
  const file: FileAnnotation = { ref: "12R", subtype: "Square", rect: item.rect, markup: converted };
  const [plain] = sourceEntries("main", 1);
  const page: PageRef = { ...plain, markup: { items: [item], removed: [] } };
  const removedPage: PageRef = { ...plain, markup: { items: [], removed: ["12R"] } };

  test.each([
    ["an item of the page", [page], { pageId: page.id, id: "m7" }, "m7"],
    ["a file annotation not removed", [plain], { pageId: plain.id, id: "f12R", file }, "f12R"],
    ["a removed file annotation", [removedPage], { pageId: plain.id, id: "f12R", file }, null],
    ["an item no longer there", [plain], { pageId: plain.id, id: "m7" }, null],
    ["a page no longer there", [], { pageId: plain.id, id: "m7" }, null],
  ])("%s", (_name, list, selection, expectedItemId) => {
    const resolved = resolveMarkupSelection(list, selection);
    expect(resolved === null ? null : resolved.item?.id).toBe(expectedItemId);
  });

  test("nothing selected resolves to nothing", () => {
    expect(resolveMarkupSelection([page], null)).toBeNull();
  });
});
