// The save routine as the shell calls it: a tab's document, a mode and the shell's SaveDeps.
import type { EditableDocument } from "../document";
import type { WriterDeps } from "../writer";
import { pagesToExport, saveDocument } from "./saveDocument";
import type { SaveDeps, SaveMode, SaveResult } from "./types";

export interface SaveRoutineDeps {
  readonly writer: () => WriterDeps;
  /** The page shown in the view, from 1; exported when no page is selected. */
  readonly currentPage: () => number;
}

export function createSaveRoutine(routineDeps: SaveRoutineDeps) {
  return (doc: EditableDocument, mode: SaveMode, deps: SaveDeps): Promise<SaveResult> => {
    const pages = mode === "export" ? pagesToExport(doc.pages, doc.selection.get().ids, routineDeps.currentPage()) : [];
    return saveDocument(doc, mode, deps, routineDeps.writer(), pages);
  };
}
