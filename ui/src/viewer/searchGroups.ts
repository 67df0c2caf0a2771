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

/**
 * Matches grouped by page. A page whose matches are the same objects as in `previous` (the groups of
 * the list this one grew from) keeps its entry, so its tile need not apply them again.
 */
export function groupMatches(
  matches: readonly SearchMatch[],
  previous?: ReadonlyMap<number, TileHighlights>,
): ReadonlyMap<number, TileHighlights> {
  const lists = new Map<number, SearchMatch[]>();
  for (const match of matches) {
    const list = lists.get(match.page);
    if (list) list.push(match);
    else lists.set(match.page, [match]);
  }
  return new Map(
    [...lists].map(([page, list]) => {
      const before = previous?.get(page);
      const same =
        before !== undefined &&
        before.matches.length === list.length &&
        list.every((match, k) => match === before.matches[k]);
      return [page, same ? before : { matches: list, current: -1, navSeq: 0 }];
    }),
  );
}

/**
 * The tiles' highlights: the groups, with the current match's page (when it has one) given its
 * index there and `navSeq`. Made again only when the current match or the groups change.
 */
export function pageHighlights(
  groups: ReadonlyMap<number, TileHighlights>,
  all: readonly SearchMatch[],
  current: number,
  navSeq: number,
): ReadonlyMap<number, TileHighlights> {
  const match = current >= 0 ? all[current] : undefined;
  const group = match && groups.get(match.page);
  if (!match || !group) return groups;
  const marked = new Map(groups);
  marked.set(match.page, { matches: group.matches, current: group.matches.indexOf(match), navSeq });
  return marked;
}
