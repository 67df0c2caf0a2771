// The shell's services: the tab store and the ways files reach it.
import { hasHost } from "../host/bridge";
import { openDialog } from "../host/commands";
import { showToast } from "../state/messages";
import { errorMessage } from "./errors";
import { TabStore, type TabDocument, type TabStoreDeps } from "./tabStore";

/** What the shell's menus and keys use of a document, beyond what the tab store needs. */
export interface ShellDocument extends TabDocument {
  readonly canUndo?: boolean;
  readonly canRedo?: boolean;
  undo?(): void;
  redo?(): void;
}

/** Only PDF files are taken from a browser drop or picker. */
export function isPdfFile(file: { readonly name: string; readonly type: string }): boolean {
  return file.type === "application/pdf" || /\.pdf$/i.test(file.name);
}

export class Shell {
  readonly tabs: TabStore<ShellDocument>;
  private filePicker: (() => void) | null = null;

  constructor(
    deps: TabStoreDeps<ShellDocument>,
    readonly host: boolean = hasHost(),
  ) {
    this.tabs = new TabStore(deps);
  }

  /** The hidden file input used without the host. */
  setFilePicker(open: (() => void) | null): void {
    this.filePicker = open;
  }

  /** "Open…", Ctrl+O and the empty-state button. */
  openFromUi(): void {
    if (!this.host) {
      this.filePicker?.();
      return;
    }
    openDialog().then(
      (paths) => {
        for (const path of paths) void this.tabs.openPath(path);
      },
      (err: unknown) => showToast(errorMessage(err)),
    );
  }

  /** Opens the PDF files among browser file objects. */
  openFiles(files: Iterable<File>): void {
    for (const file of files) if (isPdfFile(file)) void this.tabs.openFile(file);
  }

  openPaths(paths: Iterable<string>): void {
    for (const path of paths) void this.tabs.openPath(path);
  }
}
