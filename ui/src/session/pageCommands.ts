// The page operations as the views call them on their session: bound to one session, the current
// page taken from its page view, outcomes already shown to the user. The shell makes them (it owns
// the messages and the file pickers); the sidebar, the title bar and the keys call them.
import type { FileSource } from "../engine/types";

export interface PageCommands {
  rotatePages(delta: number): Promise<boolean>;
  deletePages(): Promise<boolean>;
  insertBlankPage(): Promise<boolean>;
  /** Asks for PDF files and inserts their pages at the insertion point. */
  pickFilesAndInsert(): Promise<boolean>;
  movePages(ids: ReadonlySet<string>, gap: number): Promise<boolean>;
  /** Inserts the pages of files at a gap, or at the insertion point without one. */
  insertPagesFromFiles(files: readonly FileSource[], gap?: number): Promise<boolean>;
}
