// The shell's services: the tabs and their sessions, the window-wide switches and settings, the
// features other areas provide, and the ways files reach the tabs.
import type { EditableDocument } from "../document/editableDocument";
import type { EngineApi, FileSource } from "../engine/types";
import { openDialog, runsInHost } from "../host/commands";
import { DocumentSession } from "../session/documentSession";
import { createDisplaySwitches, type DisplaySwitches } from "../session/switches";
import { browserStorage, createSidebarState, type SidebarStateValue } from "../sidebar/sidebarState";
import { Messages } from "../state/messages";
import { Store } from "../state/store";
import { errorMessage } from "./errors";
import type { ShellFeatures } from "./features";
import { saveTab } from "./save";
import { createChromeStore, createShellUiStore, type ChromeState, type ShellUiState } from "./shellState";
import { TabStore, type SaveMode, type TabStoreDeps } from "./tabStore";

/** Only PDF files are taken from a browser drop or picker. */
export function isPdfFile(file: { readonly name: string; readonly type: string }): boolean {
  return file.type === "application/pdf" || /\.pdf$/i.test(file.name);
}

export type ShellTabs = TabStore<DocumentSession, EngineApi>;

export interface ShellDeps
  extends Omit<TabStoreDeps<DocumentSession, EngineApi>, "createSession" | "clearSearch" | "saveTab"> {
  /** Wraps an opened engine in the document model. */
  createDocument(engine: EngineApi, source: FileSource, password: string | undefined): EditableDocument;
}

export interface ShellOptions {
  readonly host?: boolean;
  readonly switches?: DisplaySwitches;
  readonly sidebar?: Store<SidebarStateValue>;
  readonly features?: ShellFeatures;
  /** The window's toast, questions and busy overlay. */
  readonly messages?: Messages;
}

/** A slot for an element that may be mounted in more than one place; the latest one wins. */
export class ElementSlot<T extends HTMLElement> {
  private current: T | null = null;

  register = (element: T): (() => void) => {
    this.current = element;
    return () => {
      if (this.current === element) this.current = null;
    };
  };

  get element(): T | null {
    return this.current;
  }
}

export class Shell {
  readonly tabs: ShellTabs;
  readonly host: boolean;
  /** Dark pages and hide markup: one of each for the window, shown through every session. */
  readonly switches: DisplaySwitches;
  /** The sidebar's settings, shared by every tab. */
  readonly sidebar: Store<SidebarStateValue>;
  readonly features: Store<ShellFeatures>;
  readonly messages: Messages;
  /** The window chrome: caption buttons, maximised state. */
  readonly chrome: Store<ChromeState> = createChromeStore();
  /** The About dialog, the "More" menu and the drop overlay. */
  readonly overlays: Store<ShellUiState> = createShellUiStore();
  /** The page-number field of the title bar or the "More" menu, for Ctrl+G. */
  readonly pageNumberField = new ElementSlot<HTMLInputElement>();
  private filePicker: (() => void) | null = null;

  constructor(deps: ShellDeps, options: ShellOptions = {}) {
    this.host = options.host ?? runsInHost();
    this.switches = options.switches ?? createDisplaySwitches();
    this.sidebar = options.sidebar ?? createSidebarState(browserStorage());
    this.features = new Store<ShellFeatures>(options.features ?? {});
    this.messages = options.messages ?? new Messages();
    const { createDocument, ...tabDeps } = deps;
    const features = this.features;
    const shell = this;
    this.tabs = new TabStore<DocumentSession, EngineApi>({
      ...tabDeps,
      createSession: (engine, source, password) =>
        new DocumentSession(createDocument(engine, source, password), this.switches),
      clearSearch: (session) => session.search.clearSearch(),
      // Read when asked, so a save routine set later is found; without one the unsaved-changes
      // question offers no "Save".
      get saveTab() {
        const routine = features.get().saveRoutine;
        return routine && ((id: string, mode: SaveMode) => saveTab(shell, routine, id, mode));
      },
    });
  }

  /** The session of the active tab once its document is open. */
  get activeSession(): DocumentSession | null {
    const tab = this.tabs.active;
    return tab?.status === "ready" && tab.session ? tab.session : null;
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
      (err: unknown) => this.messages.showToast(errorMessage(err)),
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
