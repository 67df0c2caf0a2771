// Markup edits on a document: every change passes the edit guard and is one undoable step.
import type { EditableDocument } from "../document/editableDocument";
import { editGuard } from "../document/pageOperations";
import type { PageList, PageRef } from "../document/pageRef";
import type { MarkupSelection } from "../document/selection";
import { isBlankText } from "../text/editorPlacement";
import { fitTextBox } from "../text/fitting";
import { moveItem } from "./editing";
import {
  addItems,
  editFileAnnotation,
  removeFileAnnotation,
  removeItems,
  resolveSelection,
  updateItems,
} from "./pageMarkup";
import type { FreeTextItem, MarkupItem, Matrix } from "./types";

/** The part of a document that markup editing uses. */
export type MarkupDocument = Pick<
  EditableDocument,
  "pages" | "edit" | "editBlockedReason" | "markupSelection" | "transformOf" | "subscribe"
>;

/** Shows the user why an edit was refused. */
export type ShowToast = (text: string) => void;

export function selectionOf(doc: MarkupDocument): MarkupSelection {
  return doc.markupSelection.get().current;
}

export function select(doc: MarkupDocument, selection: MarkupSelection): void {
  doc.markupSelection.set({ current: selection });
}

/** Runs one page-list change through the edit guard; answers whether it was allowed. */
async function guardedEdit(doc: MarkupDocument, change: (list: PageList) => PageList, showToast: ShowToast): Promise<boolean> {
  const refused = await editGuard(doc as EditableDocument);
  if (refused) {
    for (const message of refused.messages) showToast(message);
    return false;
  }
  doc.edit(change);
  return true;
}

export function addMarkup(
  doc: MarkupDocument,
  additions: readonly { pageId: string; item: MarkupItem }[],
  showToast: ShowToast,
): Promise<boolean> {
  return guardedEdit(doc, (list) => addItems(list, additions), showToast);
}

/**
 * Changes the selected item: in place when it is one of the page's items, otherwise through the
 * file annotation it was picked from, which turns that annotation into an item.
 */
export async function updateSelected(
  doc: MarkupDocument,
  change: (item: MarkupItem) => MarkupItem,
  showToast: ShowToast,
): Promise<boolean> {
  const selection = selectionOf(doc);
  return selection ? updateMarkup(doc, selection, change, showToast) : false;
}

/** Changes the item a selection names, whether or not it is still selected. */
export async function updateMarkup(
  doc: MarkupDocument,
  selection: NonNullable<MarkupSelection>,
  change: (item: MarkupItem) => MarkupItem,
  showToast: ShowToast,
): Promise<boolean> {
  const resolved = resolveSelection(doc.pages, selection);
  if (!resolved?.item) return false;
  const before = resolved.item;
  const requested = change;
  // A text box's height follows its text, font size and width.
  change = (item) => {
    const next = requested(item);
    return next !== item && next.kind === "freetext" ? fitTextBox(next) : next;
  };
  if (change(before) === before) return false;
  const ownItem = resolved.entry.markup?.items.some((i) => i.id === before.id) ?? false;
  return guardedEdit(doc, (list) =>
    ownItem
      ? updateItems(list, selection.pageId, new Set([before.id]), change)
      : editFileAnnotation(list, selection.pageId, before, change),
    showToast,
  );
}

export async function deleteSelected(doc: MarkupDocument, showToast: ShowToast): Promise<boolean> {
  const selection = selectionOf(doc);
  return selection ? deleteMarkup(doc, selection, showToast) : false;
}

/** Removes the item or file annotation a selection names, and clears the selection when it went. */
export async function deleteMarkup(
  doc: MarkupDocument,
  selection: NonNullable<MarkupSelection>,
  showToast: ShowToast,
): Promise<boolean> {
  const resolved = resolveSelection(doc.pages, selection);
  if (!resolved) return false;
  const ownItem = resolved.item !== null && (resolved.entry.markup?.items.some((i) => i.id === resolved.item!.id) ?? false);
  const done = await guardedEdit(doc, (list) =>
    ownItem
      ? removeItems(list, selection.pageId, new Set([selection.id]))
      : resolved.file
        ? removeFileAnnotation(list, selection.pageId, resolved.file.ref)
        : list,
    showToast,
  );
  if (done) select(doc, null);
  return done;
}

export function recolour(doc: MarkupDocument, color: string, showToast: ShowToast): Promise<boolean> {
  return updateSelected(doc, (item) => (item.color === color ? item : { ...item, color }), showToast);
}

export function setStrokeWidth(doc: MarkupDocument, width: number, showToast: ShowToast): Promise<boolean> {
  return updateSelected(
    doc,
    (item) => ("strokeWidth" in item && item.strokeWidth !== width ? { ...item, strokeWidth: width } : item),
    showToast,
  );
}

export function setFontSize(doc: MarkupDocument, size: number, showToast: ShowToast): Promise<boolean> {
  return updateSelected(doc, (item) => (item.kind === "freetext" && item.fontSize !== size ? { ...item, fontSize: size } : item), showToast);
}

export function setLock(doc: MarkupDocument, lock: boolean, showToast: ShowToast): Promise<boolean> {
  return updateSelected(doc, (item) => (item.kind === "signature" && item.lock !== lock ? { ...item, lock } : item), showToast);
}

/** Moves the selection by a view-space vector; false when nothing is selected. */
export function nudgeSelected(doc: MarkupDocument, dx: number, dy: number, showToast: ShowToast): boolean {
  const selection = selectionOf(doc);
  const resolved = resolveSelection(doc.pages, selection);
  if (!resolved?.item) return false;
  const entry: PageRef = resolved.entry;
  void doc.transformOf(entry).then((view: Matrix) => updateSelected(doc, (item) => moveItem(item, dx, dy, view), showToast));
  return true;
}

/** A text box open in the text box editor: new from the tool, or an existing one by its selection. */
export type TextBoxEdit =
  | { readonly isNew: true; readonly pageId: string; readonly item: FreeTextItem }
  | { readonly isNew: false; readonly target: NonNullable<MarkupSelection>; readonly item: FreeTextItem };

/**
 * Ends a text box edit in at most one step. Blank text drops a new box and deletes an existing
 * one; other text adds the new box or replaces the existing box's text, refitted. Answers the box
 * as it now is on the page, or null when none is.
 */
export async function commitTextBox(
  doc: MarkupDocument,
  edit: TextBoxEdit,
  text: string,
  showToast: ShowToast,
): Promise<FreeTextItem | null> {
  if (isBlankText(text)) {
    if (!edit.isNew) await deleteMarkup(doc, edit.target, showToast);
    return null;
  }
  if (edit.isNew) {
    const item = fitTextBox({ ...edit.item, text });
    return (await addMarkup(doc, [{ pageId: edit.pageId, item }], showToast)) ? item : null;
  }
  await updateMarkup(
    doc,
    edit.target,
    (item) => (item.kind === "freetext" && item.text !== text ? { ...item, text } : item),
    showToast,
  );
  const now = resolveSelection(doc.pages, edit.target)?.item;
  return now?.kind === "freetext" ? now : null;
}
