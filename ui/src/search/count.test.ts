import { expect, test } from "vitest";
import { searchCountOf } from "./count";
import { initialSearchState, type SearchState } from "../session/searchController";

const three = [1, 2, 3].map((page) => ({ page, start: 0, end: 1 }));

test.each<[string, string, Partial<SearchState>, string, boolean]>([
  ["blank input shows nothing, even with no results", "   ", {}, "", false],
  ["empty input shows nothing while searching", "", { searching: true }, "", false],
  ["matches found, search ended", "a", { matches: three, current: 1 }, "2 of 3", false],
  ["matches found, still running", "a", { matches: three, current: 0, searching: true }, "1 of 3+", false],
  ["none yet while running", "a", { searching: true }, "Searching…", false],
  ["none after the search", "a", {}, "No results", true],
])("%s", (_name, input, state, text, error) => {
  expect(searchCountOf(input, { ...initialSearchState, ...state })).toEqual({ text, error });
});
