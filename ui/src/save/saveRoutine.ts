// The save routine as the shell calls it: a tab's session, a mode and the shell's SaveDeps.
import type { DocumentSession } from "../session/documentSession";
import type { WriterDeps } from "../writer";
import { pagesToExport, saveDocument } from "./saveDocument";
import type { SaveDeps, SaveMode, SaveResult } from "./types";

export type SaveRoutine = (session: DocumentSession, mode: SaveMode, deps: SaveDeps) => Promise<SaveResult>;

export function createSaveRoutine(writerDeps: () => WriterDeps): SaveRoutine {
  return (session, mode, deps) => {
    const doc = session.document;
    const pages = mode === "export" ? pagesToExport(doc.pages, doc.selection.get().ids, session.currentPage) : [];
    return saveDocument(doc, mode, deps, writerDeps(), pages);
  };
}
