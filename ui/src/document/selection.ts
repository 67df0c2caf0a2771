// The two selections a document keeps: the pages selected in the sidebar and the selected markup
// item. Both are pruned against the page list whenever the history changes.
import { resolveSelection, type MarkupSelectionValue, type ResolvedSelection } from "../markup/pageMarkup";
import type { PageList, PageRef } from "./pageRef";

export interface PageSelection {
  readonly ids: ReadonlySet<string>;
  readonly anchor: string | null;
}

export const EMPTY_PAGE_SELECTION: PageSelection = { ids: new Set(), anchor: null };

/**
 * Drops the ids of entries no longer in the list, and the anchor when its entry is gone. Returns
 * the very same selection when nothing was dropped.
 */
export function prunePageSelection(selection: PageSelection, list: PageList): PageSelection {
  const present = new Set(list.map((entry) => entry.id));
  const ids = [...selection.ids].filter((id) => present.has(id));
  const anchorKept = selection.anchor === null || present.has(selection.anchor);
  if (ids.length === selection.ids.size && anchorKept) return selection;
  return { ids: new Set(ids), anchor: anchorKept ? selection.anchor : null };
}

export type { MarkupSelectionValue } from "../markup/pageMarkup";

export type MarkupSelection = MarkupSelectionValue | null;

export type ResolvedMarkup = ResolvedSelection<PageRef>;

/**
 * Finds a selection in a page list: an item of the page by id first; failing that the file
 * annotation it was picked from, unless that annotation has since been removed.
 */
export const resolveMarkupSelection: (list: PageList, selection: MarkupSelection) => ResolvedMarkup | null = resolveSelection;
