// The shell wired to the real host commands, document engine and document model.
import type { EditableDocument } from "../document";
import { EditableDocument as Document } from "../document";
import type { EngineApi } from "../document/engineApi";
import * as pageOperations from "../document/pageOperations";
import { createDocumentEngine } from "../engine/documentEngine";
import { browserFileSource, hostFileSource } from "../engine/fileSource";
import { positionGet, positionSet, recentAdd, recentRemove } from "../host/commands";
import { printFlow } from "../print";
import { clearSearch } from "../search/searchState";
import { askChoice } from "../state/messages";
import type { DropSources } from "./dropping";
import { readyDoc } from "./actions";
import { registerShellHooks, shellHooks } from "./hooks";
import { saveTab } from "./save";
import { Shell, type ShellDocument } from "./shell";
import type { SaveMode } from "./tabStore";

// Documents in this shell are always EditableDocuments; the shell's own code sees only the slice it uses.
const asDocument = (doc: ShellDocument | unknown) => doc as EditableDocument;

export const sources: DropSources = { hostSource: hostFileSource, fileSource: browserFileSource };

export function createAppShell(): Shell {
  const shell: Shell = new Shell({
    hostSource: hostFileSource,
    fileSource: browserFileSource,
    createEngine: createDocumentEngine,
    createDocument: (engine, source, password) =>
      new Document(
        { engine: engine as EngineApi, source, ...(password === undefined ? {} : { password }) },
        { createEngine: createDocumentEngine },
      ),
    positionGet,
    positionSet,
    recentAdd,
    recentRemove,
    askChoice,
    clearSearch,
    // Read when asked, so a save routine registered later is found.
    get saveTab(): ((id: string, mode: SaveMode) => Promise<boolean>) | undefined {
      const routine = shellHooks.get().saveRoutine;
      return routine && ((id: string, mode: SaveMode) => saveTab(shell, routine, id, mode));
    },
  });

  registerShellHooks({
    rotatePages: (doc, delta) => void pageOperations.rotatePages(asDocument(doc), delta),
    deletePages: (doc) => void pageOperations.deletePages(asDocument(doc)),
    selectedPageCount: (doc) => asDocument(doc).selection.get().ids.size,
    insertBlankPage: (doc) => void pageOperations.insertBlankPage(asDocument(doc)),
    insertPagesFromFile: (doc) => void pageOperations.pickFilesAndInsert(asDocument(doc)),
    insertFilesAt: (doc, files, gap) => pageOperations.insertPagesFromFiles(asDocument(doc), files, gap),
    print: () => {
      const doc = readyDoc(shell);
      if (doc) void printFlow.print(asDocument(doc));
    },
  });
  return shell;
}

export { asDocument };
