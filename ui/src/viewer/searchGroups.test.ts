import { expect, test } from "vitest";
import { groupMatches, highlightsForPage } from "./searchGroups";

const matches = [
  { page: 2, start: 0, end: 3 },
  { page: 2, start: 10, end: 13 },
  { page: 5, start: 4, end: 7 },
];

test("matches are grouped by page and the current one is indexed on its own page", () => {
  const groups = groupMatches(matches);
  expect([...groups.keys()]).toEqual([2, 5]);
  expect(highlightsForPage(groups, matches, 2, 1, 7)).toEqual({ matches: matches.slice(0, 2), current: 1, navSeq: 7 });
  expect(highlightsForPage(groups, matches, 5, 1, 7)).toEqual({ matches: [matches[2]], current: -1, navSeq: 0 });
  expect(highlightsForPage(groups, matches, 3, 1, 7)).toBeNull();
});

test("pages without the current match keep the same object while only the current match moves", () => {
  const groups = groupMatches(matches);
  expect(highlightsForPage(groups, matches, 5, 0, 1)).toBe(highlightsForPage(groups, matches, 5, 1, 2));
  expect(highlightsForPage(groups, matches, 2, -1, 0)).toBe(groups.get(2));
});
