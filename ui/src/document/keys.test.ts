import { describe, expect, test } from "vitest";
import type { MarkupItem, PageMarkup } from "../markup/types";
import { keyOf, LookKeys } from "./keys";
import { blankEntry, type PageRef } from "./pageRef";

const note = (id: string): MarkupItem => ({
  id,
  kind: "note",
  color: "#ffd400",
  opacity: 1,
  at: { x: 10, y: 10 },
  text: "",
});

const withMarkup = (entry: PageRef, markup: PageMarkup | undefined): PageRef => ({ ...entry, markup });

describe("keys", () => {
  test("keyOf is id and rotation, whatever the markup", () => {
    const entry: PageRef = { ...blankEntry(10, 10), rotation: 270 };
    expect(keyOf(entry)).toBe(`${entry.id}:270`);
    expect(keyOf(withMarkup(entry, { items: [note("m1")], removed: [] }))).toBe(keyOf(entry));
  });

  test("lookKeyOf numbers each distinct markup value once, by identity", () => {
    const keys = new LookKeys();
    const entry = blankEntry(10, 10);
    const a: PageMarkup = { items: [note("m1")], removed: [] };
    const b: PageMarkup = { items: [note("m1")], removed: [] };
    const cases: [PageRef, string][] = [
      [entry, `${entry.id}:0`],
      [withMarkup(entry, { items: [], removed: [] }), `${entry.id}:0`],
      [withMarkup(entry, a), `${entry.id}:0:m1`],
      [withMarkup(entry, b), `${entry.id}:0:m2`],
      [withMarkup({ ...entry, rotation: 90 }, a), `${entry.id}:90:m1`],
      [withMarkup(entry, { items: [], removed: ["12R"] }), `${entry.id}:0:m3`],
    ];
    for (const [e, expected] of cases) expect(keys.lookKeyOf(e)).toBe(expected);
  });

  test("each document counts its own revisions", () => {
    const markup: PageMarkup = { items: [note("m1")], removed: [] };
    const entry = withMarkup(blankEntry(10, 10), markup);
    const one = new LookKeys();
    one.lookKeyOf(withMarkup(entry, { items: [note("m2")], removed: [] }));
    expect(one.lookKeyOf(entry)).toMatch(/:m2$/);
    expect(new LookKeys().lookKeyOf(entry)).toMatch(/:m1$/);
  });
});
