// Page operations over a document. Each passes the edit guard first: on an encrypted main file it
// shows the reason and reports false; otherwise it runs and reports true.
import { browserFileSource, hostFileSource } from "../engine/fileSource";
import { hasHost, invoke } from "../host/bridge";
import { showToast } from "../state/messages";
import { viewerState } from "../state/viewer";
import type { EditableDocument } from "./editableDocument";
import type { EngineApi, FileSource } from "./engineApi";
import {
  encryptedInsertMessage,
  insertFailedMessage,
  NEEDS_ONE_PAGE,
  passwordProtectedInsertMessage,
} from "./messages";
import { deleteEntries, insertEntries, moveEntries, rotateEntries } from "./pageList";
import { blankEntry, sourceEntries, type PageRef } from "./pageRef";

const DEFAULT_BLANK = { width: 612, height: 792 };

/** Shows the reason and answers false when the document may not be changed. */
export async function passEditGuard(doc: EditableDocument): Promise<boolean> {
  const reason = await doc.editBlockedReason();
  if (reason === null) return true;
  showToast(reason);
  return false;
}

/**
 * The selected entries in list order; without a selection the entry of the page view's current
 * page; otherwise none.
 */
export function targetEntries(doc: EditableDocument): PageRef[] {
  const ids = doc.selection.get().ids;
  if (ids.size > 0) return doc.pages.filter((entry) => ids.has(entry.id));
  const page = viewerState.get().page;
  const entry = page >= 1 ? doc.pages[page - 1] : undefined;
  return entry ? [entry] : [];
}

/** The gap just after the last target entry; the end of the list without targets. */
export function insertionPoint(doc: EditableDocument): number {
  const targets = targetEntries(doc);
  const last = targets[targets.length - 1];
  return last ? doc.pages.indexOf(last) + 1 : doc.pages.length;
}

const idsOf = (entries: readonly PageRef[]): Set<string> => new Set(entries.map((e) => e.id));

/** Rotates the target pages by delta degrees (+90 right, −90 left). */
export async function rotatePages(doc: EditableDocument, delta: number): Promise<boolean> {
  if (!(await passEditGuard(doc))) return false;
  const ids = idsOf(targetEntries(doc));
  doc.edit((list) => rotateEntries(list, ids, delta));
  return true;
}

export async function movePages(
  doc: EditableDocument,
  ids: ReadonlySet<string>,
  gap: number,
): Promise<boolean> {
  if (!(await passEditGuard(doc))) return false;
  doc.edit((list) => moveEntries(list, ids, gap));
  return true;
}

export async function deletePages(doc: EditableDocument): Promise<boolean> {
  if (!(await passEditGuard(doc))) return false;
  const targets = targetEntries(doc);
  if (targets.length === 0) return true;
  if (targets.length >= doc.pages.length) {
    showToast(NEEDS_ONE_PAGE);
    return false;
  }
  const ids = idsOf(targets);
  doc.edit((list) => deleteEntries(list, ids));
  doc.selection.set({ ids: new Set(), anchor: null });
  return true;
}

/** A blank page at the insertion point, sized like its neighbour as displayed; selected alone. */
export async function insertBlankPage(doc: EditableDocument): Promise<boolean> {
  if (!(await passEditGuard(doc))) return false;
  const gap = insertionPoint(doc);
  const neighbour = doc.pages[gap - 1] ?? doc.pages[gap];
  const size = neighbour ? safeSize(doc, neighbour) : DEFAULT_BLANK;
  const entry = blankEntry(size.width, size.height);
  doc.edit((list) => insertEntries(list, [entry], gap));
  doc.selection.set({ ids: new Set([entry.id]), anchor: entry.id });
  return true;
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
 * Opens each file and inserts all their pages in one step, at `gap` or at the insertion point,
 * then selects them. Files that cannot be inserted are reported and skipped.
 */
export async function insertPagesFromFiles(
  doc: EditableDocument,
  files: readonly FileSource[],
  gap?: number,
): Promise<boolean> {
  if (!(await passEditGuard(doc))) return false;
  const entries: PageRef[] = [];
  for (const file of files) {
    if (doc.closed) break;
    const engine = await doc.createEngine();
    const opened = await openForInsertion(engine, file);
    if (!opened) continue;
    if (doc.closed) {
      await closeQuietly(engine);
      break;
    }
    const id = doc.addSource({ engine, source: file });
    entries.push(...sourceEntries(id, engine.pageCount));
  }
  if (entries.length === 0 || doc.closed) return true;
  const at = gap ?? insertionPoint(doc);
  doc.edit((list) => insertEntries(list, entries, at));
  doc.selection.set({ ids: idsOf(entries), anchor: entries[0].id });
  return true;
}

/** Opens without a password; on any refusal shows why, closes the engine and answers false. */
async function openForInsertion(engine: EngineApi, file: FileSource): Promise<boolean> {
  try {
    await engine.open(file);
  } catch (error) {
    await closeQuietly(engine);
    showToast(
      isPasswordError(error)
        ? passwordProtectedInsertMessage(file.name)
        : insertFailedMessage(file.name, messageOf(error)),
    );
    return false;
  }
  let encrypted = false;
  try {
    encrypted = (await engine.getInfo()).encrypted;
  } catch {
    // Unreadable info counts as not encrypted, as for the edit guard.
  }
  if (encrypted) {
    await closeQuietly(engine);
    showToast(encryptedInsertMessage(file.name));
    return false;
  }
  if (engine.pageCount <= 0) {
    await closeQuietly(engine);
    return false;
  }
  return true;
}

/** Asks for files (host dialog, or a file input without the host) and inserts their pages. */
export async function pickFilesAndInsert(doc: EditableDocument): Promise<boolean> {
  if (!(await passEditGuard(doc))) return false;
  const files = hasHost() ? await pickWithHost() : await pickWithInput();
  if (files.length === 0) return true;
  return insertPagesFromFiles(doc, files);
}

async function pickWithHost(): Promise<FileSource[]> {
  const paths = await invoke<string[]>("open_dialog");
  const files: FileSource[] = [];
  for (const path of paths) {
    try {
      files.push(await hostFileSource(path));
    } catch (error) {
      showToast(insertFailedMessage(baseName(path), messageOf(error)));
    }
  }
  return files;
}

function pickWithInput(): Promise<FileSource[]> {
  return new Promise((resolve) => {
    const input = document.createElement("input");
    input.type = "file";
    input.accept = "application/pdf,.pdf";
    input.multiple = true;
    input.addEventListener("change", () => {
      const chosen = [...(input.files ?? [])];
      void Promise.allSettled(chosen.map((file) => browserFileSource(file))).then((results) => {
        const files: FileSource[] = [];
        results.forEach((result, i) => {
          if (result.status === "fulfilled") files.push(result.value);
          else showToast(insertFailedMessage(chosen[i].name, messageOf(result.reason)));
        });
        resolve(files);
      });
    });
    input.addEventListener("cancel", () => resolve([]));
    input.click();
  });
}

function isPasswordError(error: unknown): boolean {
  return error instanceof Error && error.name === "PasswordRequiredError";
}

function messageOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

function baseName(path: string): string {
  return path.split(/[\\/]/).pop() ?? path;
}

async function closeQuietly(engine: EngineApi): Promise<void> {
  try {
    await engine.close();
  } catch (error) {
    console.error("[document] closing an engine failed", error);
  }
}
