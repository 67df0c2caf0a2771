// Page operations over a document. Each passes the edit guard first; none shows anything: the
// outcome says whether the operation ran and carries the messages for the user, in order.
import type { EngineApi, FileSource } from "../engine/types";
import type { EditableDocument } from "./editableDocument";
import {
  encryptedInsertMessage,
  insertFailedMessage,
  NEEDS_ONE_PAGE,
  passwordProtectedInsertMessage,
} from "./messages";
import { deleteEntries, insertEntries, moveEntries, rotateEntries } from "./pageList";
import { blankEntry, sourceEntries, type PageRef } from "./pageRef";

const DEFAULT_BLANK = { width: 612, height: 792 };

export interface EditOutcome {
  /** False when the guard or a rule refused the operation. */
  readonly done: boolean;
  /** What the user should be told, in order. */
  readonly messages: readonly string[];
}

const DONE: EditOutcome = { done: true, messages: [] };
const refused = (message: string): EditOutcome => ({ done: false, messages: [message] });

/** Where inserted pages go: a gap of the list, or the insertion point of the page being read. */
export type InsertAt = { readonly gap: number } | { readonly currentPage: number };

/** The guard's refusal when the document may not be changed, else null. */
export async function editGuard(doc: EditableDocument): Promise<EditOutcome | null> {
  const reason = await doc.editBlockedReason();
  return reason === null ? null : refused(reason);
}

/**
 * The selected entries in list order; without a selection the entry of `currentPage` (1-based,
 * 0 for none); otherwise none.
 */
export function targetEntries(doc: EditableDocument, currentPage: number): PageRef[] {
  const ids = doc.selection.get().ids;
  if (ids.size > 0) return doc.pages.filter((entry) => ids.has(entry.id));
  const entry = currentPage >= 1 ? doc.pages[currentPage - 1] : undefined;
  return entry ? [entry] : [];
}

/** The gap just after the last target entry; the end of the list without targets. */
export function insertionPoint(doc: EditableDocument, currentPage: number): number {
  const targets = targetEntries(doc, currentPage);
  const last = targets[targets.length - 1];
  return last ? doc.pages.indexOf(last) + 1 : doc.pages.length;
}

const idsOf = (entries: readonly PageRef[]): Set<string> => new Set(entries.map((e) => e.id));

/** Rotates the target pages by delta degrees (+90 right, −90 left). */
export async function rotatePages(
  doc: EditableDocument,
  delta: number,
  currentPage: number,
): Promise<EditOutcome> {
  const blocked = await editGuard(doc);
  if (blocked) return blocked;
  const ids = idsOf(targetEntries(doc, currentPage));
  doc.edit((list) => rotateEntries(list, ids, delta));
  return DONE;
}

export async function movePages(
  doc: EditableDocument,
  ids: ReadonlySet<string>,
  gap: number,
): Promise<EditOutcome> {
  const blocked = await editGuard(doc);
  if (blocked) return blocked;
  doc.edit((list) => moveEntries(list, ids, gap));
  return DONE;
}

export async function deletePages(doc: EditableDocument, currentPage: number): Promise<EditOutcome> {
  const blocked = await editGuard(doc);
  if (blocked) return blocked;
  const targets = targetEntries(doc, currentPage);
  if (targets.length === 0) return DONE;
  if (targets.length >= doc.pages.length) return refused(NEEDS_ONE_PAGE);
  const ids = idsOf(targets);
  doc.edit((list) => deleteEntries(list, ids));
  doc.selection.set({ ids: new Set(), anchor: null });
  return DONE;
}

/** A blank page at the insertion point, sized like its neighbour as displayed; selected alone. */
export async function insertBlankPage(doc: EditableDocument, currentPage: number): Promise<EditOutcome> {
  const blocked = await editGuard(doc);
  if (blocked) return blocked;
  const gap = insertionPoint(doc, currentPage);
  const neighbour = doc.pages[gap - 1] ?? doc.pages[gap];
  const size = neighbour ? safeSize(doc, neighbour) : DEFAULT_BLANK;
  const entry = blankEntry(size.width, size.height);
  doc.edit((list) => insertEntries(list, [entry], gap));
  doc.selection.set({ ids: new Set([entry.id]), anchor: entry.id });
  return DONE;
}

function safeSize(doc: EditableDocument, entry: PageRef): { width: number; height: number } {
  try {
    const size = doc.sizeOf(entry);
    return size.width > 0 && size.height > 0 ? size : DEFAULT_BLANK;
  } catch {
    return DEFAULT_BLANK;
  }
}

/**
 * Opens each file and inserts all their pages in one step, then selects them. Files that cannot be
 * inserted are skipped, each with a message.
 */
export async function insertPagesFromFiles(
  doc: EditableDocument,
  files: readonly FileSource[],
  at: InsertAt,
): Promise<EditOutcome> {
  const blocked = await editGuard(doc);
  if (blocked) return blocked;
  const entries: PageRef[] = [];
  const messages: string[] = [];
  for (const file of files) {
    if (doc.closed) break;
    const engine = await doc.createEngine();
    const problem = await openForInsertion(engine, file);
    if (problem !== null) {
      if (problem !== "") messages.push(problem);
      continue;
    }
    if (doc.closed) {
      await closeQuietly(engine);
      break;
    }
    const id = doc.addSource({ engine, source: file });
    entries.push(...sourceEntries(id, engine.pageCount));
  }
  if (entries.length === 0 || doc.closed) return { done: true, messages };
  const gap = "gap" in at ? at.gap : insertionPoint(doc, at.currentPage);
  doc.edit((list) => insertEntries(list, entries, gap));
  doc.selection.set({ ids: idsOf(entries), anchor: entries[0].id });
  return { done: true, messages };
}

/**
 * Opens without a password; on any refusal closes the engine and answers why ("" for a file
 * without pages, which is skipped silently). Null when the file can be inserted.
 */
async function openForInsertion(engine: EngineApi, file: FileSource): Promise<string | null> {
  try {
    await engine.open(file);
  } catch (error) {
    await closeQuietly(engine);
    return isPasswordError(error)
      ? passwordProtectedInsertMessage(file.name)
      : insertFailedMessage(file.name, messageOf(error));
  }
  let encrypted = false;
  try {
    encrypted = (await engine.getInfo()).encrypted;
  } catch {
    // Unreadable info counts as not encrypted, as for the edit guard.
  }
  if (encrypted) {
    await closeQuietly(engine);
    return encryptedInsertMessage(file.name);
  }
  if (engine.pageCount <= 0) {
    await closeQuietly(engine);
    return "";
  }
  return null;
}

function isPasswordError(error: unknown): boolean {
  return error instanceof Error && error.name === "PasswordRequiredError";
}

function messageOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

async function closeQuietly(engine: EngineApi): Promise<void> {
  try {
    await engine.close();
  } catch (error) {
    console.error("[document] closing an engine failed", error);
  }
}
