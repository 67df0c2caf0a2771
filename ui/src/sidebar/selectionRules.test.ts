import { describe, expect, test } from "vitest";
import type { PageSelection as PageSelectionValue } from "../document/selection";
import {
  badgeText,
  dragSet,
  NO_SELECTION,
  pagesPhrase,
  selectAll,
  selectByClick,
  selectForMenu,
  stepSelection,
} from "./selectionRules";

const order = Array.from({ length: 12 }, (_, i) => `p${i + 1}`);
const sel = (ids: string[], anchor: string | null): PageSelectionValue => ({ ids: new Set(ids), anchor });
const plain = { shift: false, toggle: false };
const shift = { shift: true, toggle: false };
const ctrl = { shift: false, toggle: true };
const both = { shift: true, toggle: true };

function view(s: PageSelectionValue): { ids: string[]; anchor: string | null } {
  return { ids: order.filter((id) => s.ids.has(id)), anchor: s.anchor };
}

describe("selectByClick", () => {
  test.each([
    ["plain click selects only the page", sel(["p1", "p2"], "p1"), "p5", plain, ["p5"], "p5"],
    ["shift from 7 to 3 selects 3..7, anchor 7", sel(["p7"], "p7"), "p3", shift, ["p3", "p4", "p5", "p6", "p7"], "p7"],
    ["shift replaces the earlier range", sel(["p3", "p4", "p5"], "p3"), "p4", shift, ["p3", "p4"], "p3"],
    ["shift+ctrl adds the range", sel(["p1", "p10"], "p10"), "p8", both, ["p1", "p8", "p9", "p10"], "p10"],
    ["shift without anchor is a plain click", sel([], null), "p4", shift, ["p4"], "p4"],
    ["shift with a deleted anchor is a plain click", sel(["p2"], "gone"), "p4", shift, ["p4"], "p4"],
    ["ctrl adds a page and makes it the anchor", sel(["p3", "p4"], "p3"), "p10", ctrl, ["p3", "p4", "p10"], "p10"],
    ["ctrl removes a selected page, still the anchor", sel(["p3", "p4"], "p3"), "p4", ctrl, ["p3"], "p4"],
  ])("%s", (_name, before, clicked, modifiers, ids, anchor) => {
    expect(view(selectByClick(before, order, clicked, modifiers))).toEqual({ ids, anchor });
  });

  test("shift-click 7→3 then ctrl-click 10", () => {
    let s = selectByClick(NO_SELECTION, order, "p7", plain);
    s = selectByClick(s, order, "p3", shift);
    s = selectByClick(s, order, "p10", ctrl);
    expect(view(s)).toEqual({ ids: ["p3", "p4", "p5", "p6", "p7", "p10"], anchor: "p10" });
  });
});

describe("keys", () => {
  test("select all takes the first page as anchor", () => {
    expect(view(selectAll(order))).toEqual({ ids: order, anchor: "p1" });
    expect(selectAll([])).toEqual({ ids: new Set(), anchor: null });
  });

  test.each([
    ["down from the anchor", sel(["p3"], "p3"), 0, 1, 3],
    ["up from the anchor", sel(["p3", "p4"], "p3"), 0, -1, 1],
    ["down at the last page stays", sel(["p12"], "p12"), 0, 1, 11],
    ["up at the first page stays", sel(["p1"], "p1"), 0, -1, 0],
    ["no anchor: from the current page", NO_SELECTION, 5, 1, 6],
    ["no anchor, no current page: first page", NO_SELECTION, -1, 1, 0],
    ["no anchor, no current page, up: first page", NO_SELECTION, -1, -1, 0],
  ])("%s", (_name, before, current, delta, index) => {
    const result = stepSelection(before, order, current, delta as 1 | -1);
    expect(result?.index).toBe(index);
    expect(result && view(result.selection)).toEqual({ ids: [order[index]], anchor: order[index] });
  });

  test("an empty list has nothing to step to", () => {
    expect(stepSelection(NO_SELECTION, [], 0, 1)).toBeNull();
  });
});

describe("menu and drag targets", () => {
  const s = sel(["p2", "p3"], "p2");
  test("right-click on a selected page keeps the selection", () => {
    expect(selectForMenu(s, "p3")).toBe(s);
  });
  test("right-click elsewhere selects that page alone", () => {
    expect(view(selectForMenu(s, "p5"))).toEqual({ ids: ["p5"], anchor: "p5" });
  });
  test("a press on a selected page drags the selection, else the page alone", () => {
    expect([...dragSet(s, "p3")]).toEqual(["p2", "p3"]);
    expect([...dragSet(s, "p7")]).toEqual(["p7"]);
  });
  test.each([
    [1, "page", "1 page"],
    [2, "2 pages", "2 pages"],
    [15, "15 pages", "15 pages"],
  ])("%i selected: menu says %s, badge %s", (count, phrase, badge) => {
    expect(pagesPhrase(count)).toBe(phrase);
    expect(badgeText(count)).toBe(badge);
  });
});
