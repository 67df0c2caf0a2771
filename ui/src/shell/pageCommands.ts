// The page operations of a session as the user runs them: the current page comes from the
// session's page view, refusals and problems become toasts, files are asked for with a picker.
import * as operations from "../document/pageOperations";
import type { EditOutcome } from "../document/pageOperations";
import type { FileSource } from "../engine/types";
import type { DocumentSession } from "../session/documentSession";
import type { PageCommands } from "../session/pageCommands";

export interface PageCommandUi {
  showMessage(message: string): void;
  pickFiles(): Promise<FileSource[]>;
}

export function pageCommands(session: DocumentSession, ui: PageCommandUi): PageCommands {
  const doc = session.document;
  const report = async (pending: Promise<EditOutcome>): Promise<boolean> => {
    const outcome = await pending;
    for (const message of outcome.messages) ui.showMessage(message);
    return outcome.done;
  };
  const insertFiles = (files: readonly FileSource[], gap?: number) =>
    report(
      operations.insertPagesFromFiles(
        doc,
        files,
        gap === undefined ? { currentPage: session.currentPage } : { gap },
      ),
    );
  return {
    rotatePages: (delta) => report(operations.rotatePages(doc, delta, session.currentPage)),
    deletePages: () => report(operations.deletePages(doc, session.currentPage)),
    insertBlankPage: () => report(operations.insertBlankPage(doc, session.currentPage)),
    movePages: (ids, gap) => report(operations.movePages(doc, ids, gap)),
    insertPagesFromFiles: insertFiles,
    async pickFilesAndInsert() {
      // Refused before the picker opens, so nobody picks files that cannot go in.
      const blocked = await operations.editGuard(doc);
      if (blocked) return report(Promise.resolve(blocked));
      const files = await ui.pickFiles();
      if (files.length === 0) return true;
      return insertFiles(files);
    },
  };
}

/** Page commands that show their messages as toasts. */
export function toastPageCommands(
  session: DocumentSession,
  showToast: (text: string) => void,
  pickFiles: () => Promise<FileSource[]>,
): PageCommands {
  return pageCommands(session, { showMessage: showToast, pickFiles });
}
