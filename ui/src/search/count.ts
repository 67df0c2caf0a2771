import { isBlankQuery, type SearchState } from "../session/searchController";

export interface SearchCount {
  readonly text: string;
  /** "No results" is shown in the error colour. */
  readonly error: boolean;
}

/** The count shown beside the search input for the input's text and the search store. */
export function searchCountOf(input: string, state: SearchState): SearchCount {
  if (isBlankQuery(input)) return { text: "", error: false };
  if (state.matches.length > 0) {
    const more = state.searching ? "+" : "";
    return { text: `${state.current + 1} of ${state.matches.length}${more}`, error: false };
  }
  if (state.searching) return { text: "Searching…", error: false };
  return { text: "No results", error: true };
}
