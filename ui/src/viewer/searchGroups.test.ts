import { expect, test } from "vitest";
import { groupMatches, pageHighlights } from "./searchGroups";

const matches = [
  { page: 2, start: 0, end: 3 },
  { page: 2, start: 10, end: 13 },
  { page: 5, start: 4, end: 7 },
];

test("matches are grouped by page and the current one is indexed on its own page", () => {
  const groups = groupMatches(matches);
  expect([...groups.keys()]).toEqual([2, 5]);
  const highlights = pageHighlights(groups, matches, 1, 7);
  expect(highlights.get(2)).toEqual({ matches: matches.slice(0, 2), current: 1, navSeq: 7 });
  expect(highlights.get(5)).toEqual({ matches: [matches[2]], current: -1, navSeq: 0 });
  expect(highlights.get(3)).toBeUndefined();
});

test("pages without the current match keep the same object while only the current match moves", () => {
  const groups = groupMatches(matches);
  expect(pageHighlights(groups, matches, 0, 1).get(5)).toBe(pageHighlights(groups, matches, 1, 2).get(5));
  expect(pageHighlights(groups, matches, -1, 0)).toBe(groups);
});

test("a grown list keeps the entries of pages whose matches stayed the same", () => {
  const first = groupMatches(matches);
  const added = { page: 7, start: 1, end: 4 };
  const grown = groupMatches([...matches, added], first);
  expect(grown.get(2)).toBe(first.get(2));
  expect(grown.get(5)).toBe(first.get(5));
  expect(grown.get(7)).toEqual({ matches: [added], current: -1, navSeq: 0 });

  // A page with another match, or with equal matches that are other objects, gets a new entry.
  const more = { page: 5, start: 9, end: 12 };
  const changed = groupMatches([...matches, more], first);
  expect(changed.get(5)).toEqual({ matches: [matches[2], more], current: -1, navSeq: 0 });
  const copies = groupMatches(matches.map((m) => ({ ...m })), first);
  expect(copies.get(2)).not.toBe(first.get(2));
  expect(copies.get(2)).toEqual(first.get(2));
});
