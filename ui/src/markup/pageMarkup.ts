// Pure changes to the markup of a page list. Each returns the very same list when nothing changes,
// and otherwise a new list sharing every untouched entry, item and array.
import type { AnnotationRef, FileAnnotation, MarkupItem, PageMarkup } from "./types";

/** What the functions need of a page entry; the document's entries carry more. */
export interface MarkupCarrier {
  readonly id: string;
  readonly markup?: PageMarkup;
}

export const EMPTY_MARKUP: PageMarkup = { items: [], removed: [] };

export function markupOf(entry: MarkupCarrier): PageMarkup {
  return entry.markup ?? EMPTY_MARKUP;
}

type MarkupChange = (markup: PageMarkup) => PageMarkup;

function changePage<E extends MarkupCarrier>(list: readonly E[], pageId: string, change: MarkupChange): readonly E[] {
  const i = list.findIndex((entry) => entry.id === pageId);
  if (i < 0) return list;
  const entry = list[i];
  const markup = markupOf(entry);
  const next = change(markup);
  if (next === markup) return list;
  const copy = list.slice();
  copy[i] = { ...entry, markup: next };
  return copy;
}

function hasOrigin(markup: PageMarkup, ref: AnnotationRef): boolean {
  return markup.items.some((item) => item.origin === ref);
}

/**
 * Appends an item. Refused (same list) when the page already has an item with its id, or when its
 * origin is removed or already stands for another item.
 */
export function addItem<E extends MarkupCarrier>(list: readonly E[], pageId: string, item: MarkupItem): readonly E[] {
  return addItems(list, [{ pageId, item }]);
}

/** Several additions as one change (one undo step for a selection spanning pages). */
export function addItems<E extends MarkupCarrier>(
  list: readonly E[],
  additions: readonly { readonly pageId: string; readonly item: MarkupItem }[],
): readonly E[] {
  let next = list;
  for (const { pageId, item } of additions) {
    next = changePage(next, pageId, (markup) => {
      if (markup.items.some((i) => i.id === item.id)) return markup;
      if (item.origin !== undefined && (markup.removed.includes(item.origin) || hasOrigin(markup, item.origin))) {
        return markup;
      }
      return { ...markup, items: [...markup.items, item] };
    });
  }
  return next;
}

/** Replaces each listed item by `change(item)`; same list when every item comes back unchanged. */
export function updateItems<E extends MarkupCarrier>(
  list: readonly E[],
  pageId: string,
  ids: ReadonlySet<string>,
  change: (item: MarkupItem) => MarkupItem,
): readonly E[] {
  return changePage(list, pageId, (markup) => {
    let changed = false;
    const items = markup.items.map((item) => {
      if (!ids.has(item.id)) return item;
      const next = change(item);
      if (next !== item) changed = true;
      return next;
    });
    return changed ? { ...markup, items } : markup;
  });
}

/** Drops the items; the file annotations they stood for stay removed. */
export function removeItems<E extends MarkupCarrier>(list: readonly E[], pageId: string, ids: ReadonlySet<string>): readonly E[] {
  return changePage(list, pageId, (markup) => {
    const gone = markup.items.filter((item) => ids.has(item.id));
    if (gone.length === 0) return markup;
    const removed = [...markup.removed];
    for (const item of gone) {
      if (item.origin !== undefined && !removed.includes(item.origin)) removed.push(item.origin);
    }
    return { items: markup.items.filter((item) => !ids.has(item.id)), removed };
  });
}

/** Lists a file annotation as removed, unless it already is or an item stands for it. */
export function removeFileAnnotation<E extends MarkupCarrier>(list: readonly E[], pageId: string, ref: AnnotationRef): readonly E[] {
  return changePage(list, pageId, (markup) => {
    if (markup.removed.includes(ref) || hasOrigin(markup, ref)) return markup;
    return { ...markup, removed: [...markup.removed, ref] };
  });
}

/**
 * Edits a file annotation through its converted item: the item already standing for it is updated;
 * otherwise the changed converted item is appended, keeping the annotation's ref as its origin.
 * Nothing happens once the annotation is removed.
 */
export function editFileAnnotation<E extends MarkupCarrier>(
  list: readonly E[],
  pageId: string,
  converted: MarkupItem,
  change: (item: MarkupItem) => MarkupItem,
): readonly E[] {
  const ref = converted.origin;
  if (ref === undefined) return list;
  return changePage(list, pageId, (markup) => {
    if (markup.removed.includes(ref)) return markup;
    const existing = markup.items.find((item) => item.origin === ref);
    if (existing) {
      const next = change(existing);
      if (next === existing) return markup;
      return { ...markup, items: markup.items.map((item) => (item === existing ? withOrigin(next, ref) : item)) };
    }
    return { ...markup, items: [...markup.items, withOrigin(change(converted), ref)] };
  });
}

function withOrigin(item: MarkupItem, ref: AnnotationRef): MarkupItem {
  return item.origin === ref ? item : { ...item, origin: ref };
}

/** File annotations the engine must leave out: removed ones and those an item stands for. */
export function refsToHide(entry: MarkupCarrier): ReadonlySet<AnnotationRef> {
  const markup = markupOf(entry);
  const refs = new Set<AnnotationRef>(markup.removed);
  for (const item of markup.items) if (item.origin !== undefined) refs.add(item.origin);
  return refs;
}

/** A selected mark: page entry id, item id ("f" + ref for a file annotation) and its source. */
export interface MarkupSelectionValue {
  readonly pageId: string;
  readonly id: string;
  readonly file?: FileAnnotation;
}

export interface ResolvedSelection<E extends MarkupCarrier> {
  readonly entry: E;
  readonly item: MarkupItem | null;
  readonly file?: FileAnnotation;
}

/**
 * An item of the page by id first; failing that the file annotation it was picked from with its
 * converted item, unless that annotation has since been removed.
 */
export function resolveSelection<E extends MarkupCarrier>(
  list: readonly E[],
  selection: MarkupSelectionValue | null,
): ResolvedSelection<E> | null {
  if (!selection) return null;
  const entry = list.find((e) => e.id === selection.pageId);
  if (!entry) return null;
  const markup = markupOf(entry);
  const item = markup.items.find((i) => i.id === selection.id);
  if (item) return { entry, item, file: selection.file };
  const file = selection.file;
  if (file && !markup.removed.includes(file.ref)) return { entry, item: file.markup, file };
  return null;
}

/** File-annotation selection ids: the letter f and the ref. */
export function fileSelectionId(ref: AnnotationRef): string {
  return `f${ref}`;
}
