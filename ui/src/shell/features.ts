// Features that other areas provide to the shell (saving, printing, markup tools, updates). The
// app hands them to its Shell when it assembles it; a feature may also set them later (for example
// a label that changes). A missing one hides or disables its menu items and leaves its keys
// unhandled.
import type { DocumentSession } from "../session/documentSession";
import type { PrintSettings } from "../print/printSettings";
import type { Store } from "../state/store";
import type { SaveRoutine } from "./save";

export interface ShellFeatures {
  /** The save routine of the saving area. */
  readonly saveRoutine?: SaveRoutine;
  readonly print?: (session: DocumentSession) => void;
  /** The "Print margins" setting of the print flow. */
  readonly printSettings?: Store<PrintSettings>;
  /** Deletes the selected markup item; answers false when none is selected. */
  readonly deleteSelectedMarkup?: (session: DocumentSession) => boolean;
  /** Escape for the markup tools; answers false when it did nothing. */
  readonly markupEscape?: (session: DocumentSession) => boolean;
  /** Moves the selected markup item by a screen vector; answers false when none is selected. */
  readonly moveSelectedMarkup?: (session: DocumentSession, dx: number, dy: number) => boolean;
  readonly toggleMarkupToolbar?: () => void;
  readonly markupToolbarOpen?: boolean;
  readonly checkForUpdates?: () => void;
  readonly updateMenu?: { readonly label: string; readonly disabled: boolean; readonly run: () => void };
}
