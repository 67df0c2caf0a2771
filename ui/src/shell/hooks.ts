// Features that other areas provide to the shell (saving, printing, page operations, markup
// tools, updates). Each registers here when its module loads; a missing one hides or disables
// its menu items and leaves its keys unhandled.
import type { FileSource } from "../engine/types";
import { Store } from "../state/store";
import type { ShellDocument } from "./shell";
import type { SaveRoutine } from "./save";

export interface ShellHooks {
  /** The save routine of the saving area. */
  readonly saveRoutine?: SaveRoutine;
  readonly print?: () => void;
  readonly rotatePages?: (doc: ShellDocument, delta: 90 | -90) => void;
  readonly deletePages?: (doc: ShellDocument) => void;
  /** How many pages are selected in the thumbnails. */
  readonly selectedPageCount?: (doc: ShellDocument) => number;
  readonly insertBlankPage?: (doc: ShellDocument) => void;
  readonly insertPagesFromFile?: (doc: ShellDocument) => void;
  /** Inserts the pages of files at a gap of the thumbnail list's document (a file drop). */
  readonly insertFilesAt?: (doc: unknown, files: readonly FileSource[], gap: number) => Promise<unknown>;
  /** Deletes the selected markup item; answers false when none is selected. */
  readonly deleteSelectedMarkup?: () => boolean;
  /** Escape for the markup tools; answers false when it did nothing. */
  readonly markupEscape?: () => boolean;
  /** Moves the selected markup item by a screen vector; answers false when none is selected. */
  readonly moveSelectedMarkup?: (dx: number, dy: number) => boolean;
  readonly toggleMarkupToolbar?: () => void;
  readonly markupToolbarOpen?: boolean;
  readonly checkForUpdates?: () => void;
  readonly updateMenu?: { readonly label: string; readonly disabled: boolean; readonly run: () => void };
}

export const shellHooks = new Store<ShellHooks>({});

export function registerShellHooks(hooks: Partial<ShellHooks>): void {
  shellHooks.set(hooks);
}

