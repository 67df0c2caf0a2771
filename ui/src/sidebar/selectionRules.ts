// How clicks and keys on the thumbnail list change the page selection. Ids are entry ids; `order`
// is the page list's ids in list order.
import type { PageSelection as PageSelectionValue } from "../document/selection";

export interface ClickModifiers {
  readonly shift: boolean;
  /** Ctrl or Meta. */
  readonly toggle: boolean;
}

export const NO_SELECTION: PageSelectionValue = { ids: new Set(), anchor: null };

function only(id: string): PageSelectionValue {
  return { ids: new Set([id]), anchor: id };
}

/** The anchor when it is still in the list. */
function liveAnchor(selection: PageSelectionValue, order: readonly string[]): string | null {
  const anchor = selection.anchor;
  return anchor !== null && order.includes(anchor) ? anchor : null;
}

export function selectByClick(
  selection: PageSelectionValue,
  order: readonly string[],
  clicked: string,
  modifiers: ClickModifiers,
): PageSelectionValue {
  const anchor = liveAnchor(selection, order);
  if (modifiers.shift && anchor !== null) {
    const a = order.indexOf(anchor);
    const b = order.indexOf(clicked);
    const range = order.slice(Math.min(a, b), Math.max(a, b) + 1);
    const ids = modifiers.toggle ? new Set([...selection.ids, ...range]) : new Set(range);
    return { ids, anchor };
  }
  if (modifiers.toggle) {
    const ids = new Set(selection.ids);
    if (ids.has(clicked)) ids.delete(clicked);
    else ids.add(clicked);
    return { ids, anchor: clicked };
  }
  return only(clicked);
}

export function selectAll(order: readonly string[]): PageSelectionValue {
  return { ids: new Set(order), anchor: order.length > 0 ? order[0] : null };
}

/**
 * ArrowDown (+1) or ArrowUp (−1): the page after or before the anchor, or the current page (an
 * index, −1 for none) when there is no anchor, clamped to the list. Null for an empty list.
 */
export function stepSelection(
  selection: PageSelectionValue,
  order: readonly string[],
  currentIndex: number,
  delta: 1 | -1,
): { selection: PageSelectionValue; index: number } | null {
  if (order.length === 0) return null;
  const anchor = liveAnchor(selection, order);
  const from = anchor !== null ? order.indexOf(anchor) : currentIndex;
  const index = Math.min(order.length - 1, Math.max(0, from + delta));
  return { selection: only(order[index]), index };
}

/** A right-click keeps a selection that contains the page, else selects the page alone. */
export function selectForMenu(selection: PageSelectionValue, id: string): PageSelectionValue {
  return selection.ids.has(id) ? selection : only(id);
}

/** The pages a press prepares to drag: the selection when the pressed page is in it. */
export function dragSet(selection: PageSelectionValue, pressed: string): ReadonlySet<string> {
  return selection.ids.has(pressed) ? selection.ids : new Set([pressed]);
}

/** "page" for one, else the count and " pages". */
export function pagesPhrase(count: number): string {
  return count === 1 ? "page" : `${count} pages`;
}

/** The drag badge: "1 page" or the count and " pages". */
export function badgeText(count: number): string {
  return count === 1 ? "1 page" : `${count} pages`;
}
