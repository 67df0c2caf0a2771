// The two selections a document keeps: the pages selected in the sidebar and the selected markup
// item. Both are pruned against the page list whenever the history changes.
import type { FileAnnotation, MarkupItem } from "../markup/types";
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

/** The selected markup: page entry id, item id ("f" + ref for a file annotation), its source. */
export interface MarkupSelectionValue {
  readonly pageId: string;
  readonly id: string;
  readonly file?: FileAnnotation;
}

export type MarkupSelection = MarkupSelectionValue | null;

export interface ResolvedMarkup {
  readonly entry: PageRef;
  readonly item: MarkupItem | null;
  readonly file?: FileAnnotation;
}

/**
 * Finds a selection in a page list: an item of the page by id first; failing that the file
 * annotation it was picked from, unless that annotation has since been removed.
 */
export function resolveMarkupSelection(
  list: PageList,
  selection: MarkupSelection,
): ResolvedMarkup | null {
  if (!selection) return null;
  const entry = list.find((e) => e.id === selection.pageId);
  if (!entry) return null;
  const item = entry.markup?.items.find((i) => i.id === selection.id);
  if (item) return { entry, item, file: selection.file };
  const file = selection.file;
  if (file && !(entry.markup?.removed ?? []).includes(file.ref)) {
    return { entry, item: file.markup, file };
  }
  return null;
}
