// Search matches as the tiles take them: per page, with the current match's index on its page.
import type { SearchMatch } from "../document/search";

export interface TileHighlights {
  /** This page's matches, in text order. */
  readonly matches: readonly SearchMatch[];
  /** Index of the current match within `matches`; −1 when it is on another page. */
  readonly current: number;
  /** The search's navigation counter on the current match's page, 0 on the others. */
  readonly navSeq: number;
}

/** Matches grouped by page; each page's entry is shared until the match list changes. */
export function groupMatches(matches: readonly SearchMatch[]): ReadonlyMap<number, TileHighlights> {
  const lists = new Map<number, SearchMatch[]>();
  for (const match of matches) {
    const list = lists.get(match.page);
    if (list) list.push(match);
    else lists.set(match.page, [match]);
  }
  return new Map([...lists].map(([page, list]) => [page, { matches: list, current: -1, navSeq: 0 }]));
}

/** The highlights of one page given the current match (index in the whole list) and navSeq. */
export function highlightsForPage(
  groups: ReadonlyMap<number, TileHighlights>,
  all: readonly SearchMatch[],
  page: number,
  current: number,
  navSeq: number,
): TileHighlights | null {
  const group = groups.get(page);
  if (!group) return null;
  const match = current >= 0 ? all[current] : undefined;
  if (!match || match.page !== page) return group;
  return { matches: group.matches, current: group.matches.indexOf(match), navSeq };
}
