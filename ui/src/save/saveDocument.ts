// The save routine: what is written, where, and whether the user must be asked first.
import type { PageList } from "../document/pageRef";
import { DocumentWriter, readInsertedSources, readWholeSource, type WritableDocument, type WriterDeps } from "../writer";
import { copyName, exportName, saveNames } from "./names";
import type { SaveDeps, SaveMode, SaveResult } from "./types";

/**
 * Saves `doc` in `mode`; `exportPages` are the pages written when exporting. Failures are thrown
 * with their user-readable message and leave the document as it was.
 */
export async function saveDocument(
  doc: WritableDocument,
  mode: SaveMode,
  deps: SaveDeps,
  writerDeps: WriterDeps,
  exportPages: PageList = [],
): Promise<SaveResult> {
  if (mode === "save" && !doc.dirty) return { status: "unchanged" };
  const source = doc.main.source;
  let target: string | null = mode === "save" ? (source.path ?? null) : null;
  const names = saveNames(source.path ?? source.name);
  let defaultName = mode === "export" ? exportName(names) : names.base;

  const main = await readWholeSource(source);
  deps.keepInMemory(source, main);

  let bytes: Uint8Array;
  if (mode !== "export" && !doc.dirty) {
    bytes = main;
  } else {
    const pages = mode === "export" ? exportPages : doc.pages;
    const built = await buildFor(doc, main, pages, writerDeps, async (signed) => {
      if (mode === "export" || signed.length === 0) return true;
      const answer = await deps.askSigned(signed);
      if (answer === "cancel") return false;
      if (answer === "copy") {
        target = null;
        defaultName = copyName(names);
      }
      return true;
    }, async () => {
      target ??= await deps.chooseSavePath(defaultName, names.folder);
      return target !== null;
    });
    if (!built) return { status: "cancelled" };
    bytes = built;
  }
  target ??= await deps.chooseSavePath(defaultName, names.folder);
  if (target === null) return { status: "cancelled" };
  await deps.writeFile(target, bytes);
  return { status: "saved", path: target, reopen: mode !== "export" };
}

/**
 * Opens the main file for writing, asks about signatures, reads the inserted files, asks for the
 * target, then builds. The parsed file lives only inside this call. Null when the user cancelled.
 */
async function buildFor(
  doc: WritableDocument,
  main: Uint8Array,
  pages: PageList,
  writerDeps: WriterDeps,
  confirmSigned: (names: readonly string[]) => Promise<boolean>,
  confirmTarget: () => Promise<boolean>,
): Promise<Uint8Array | null> {
  const writer = await DocumentWriter.open(main);
  if (!(await confirmSigned(writer.signedFields()))) return null;
  const sources = await readInsertedSources(doc, pages);
  if (!(await confirmTarget())) return null;
  return writer.build(pages, sources, writerDeps);
}

/** The pages an export writes: the selected ones in document order, else the current page. */
export function pagesToExport(pages: PageList, selected: ReadonlySet<string>, currentPage: number): PageList {
  const chosen = pages.filter((entry) => selected.has(entry.id));
  if (chosen.length > 0) return chosen;
  const current = pages[Math.min(Math.max(currentPage, 1), pages.length) - 1];
  return current ? [current] : [];
}
