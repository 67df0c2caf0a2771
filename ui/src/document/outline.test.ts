import { expect, test } from "vitest";
import type { OutlineNode } from "../engine/types";
import { remapOutline } from "./outline";
import { deleteEntries, insertEntries, moveEntries } from "./pageList";
import { sourceEntries } from "./pageRef";

const node = (title: string, page: number | null, children: OutlineNode[] = []): OutlineNode => ({
  title,
  page,
  children,
});

const outline = [
  node("One", 1),
  node("Two", 2, [node("Two, deeper", 2), node("Nowhere", null)]),
  node("Four", 4),
];

test("a deleted page maps to no page and later pages move up", () => {
  const list = sourceEntries("main", 4);
  const edited = deleteEntries(list, new Set([list[1].id]));
  expect(remapOutline(outline, edited)).toEqual([
    node("One", 1),
    node("Two", null, [node("Two, deeper", null), node("Nowhere", null)]),
    node("Four", 3),
  ]);
});

test("a moved page maps to its new place; inserted files and copies do not count", () => {
  const list = sourceEntries("main", 4);
  const moved = moveEntries(list, new Set([list[3].id]), 0);
  const withOthers = insertEntries(moved, sourceEntries("src1", 4), 0);
  // Order: src1 p1..p4, main 4, main 1, main 2, main 3, and a second entry of main 1 at the end.
  const mapped = remapOutline(outline, [...withOthers, { ...list[0], id: "copy" }]);
  expect(mapped.map((n) => n.page)).toEqual([6, 7, 5]);
});
