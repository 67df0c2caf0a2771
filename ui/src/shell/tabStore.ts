// The open documents as tabs: adding, switching, retrying and closing them, each ready tab with
// its session. Opening engines, reading positions, the recent list and the unsaved-changes
// question are concerns of their own (sessionOpener, positionKeeper, recentFiles, unsavedChanges).
import type { FileSource } from "../engine/types";
import type { Position, PositionInput, RecentFile } from "../host/types";
import type { SaveMode } from "../save/types";
import type { ChoiceRequest } from "../state/messages";
import { markOnce } from "../state/launchMarks";
import { Store } from "../state/store";
import { PositionKeeper } from "./positionKeeper";
import { RecentFiles } from "./recentFiles";
import { baseName } from "./relativeTime";
import { messageOf, openEngine, type TabEngine } from "./sessionOpener";
import { cycleTarget, removeTab, updateTab } from "./tabs";
import { mayCloseUnsaved } from "./unsavedChanges";


export type TabStatus = "loading" | "password" | "error" | "ready";
export type { SaveMode };

/** What the tab store needs of a tab's session. */
export interface TabSession {
  readonly dirty: boolean;
  subscribe(listener: () => void): () => void;
  close(): Promise<void>;
}

export interface DocumentTab<S extends TabSession = TabSession> {
  readonly id: string;
  readonly title: string;
  readonly path?: string;
  readonly status: TabStatus;
  readonly source?: FileSource;
  readonly session?: S;
  readonly pageCount?: number;
  readonly initial?: Position | null;
  readonly error?: string;
  readonly passwordIncorrect: boolean;
  readonly docVersion: number;
  /** The session's unsaved-changes flag, mirrored so views redraw when it flips. */
  readonly dirty: boolean;
}

export interface TabStoreState<S extends TabSession> {
  readonly tabs: readonly DocumentTab<S>[];
  readonly activeId: string | null;
}

export interface TabStoreDeps<S extends TabSession, E extends TabEngine = TabEngine> {
  hostSource(path: string): Promise<FileSource>;
  fileSource(file: File): Promise<FileSource>;
  /** A fresh, closed engine; the first may wait for the engine's code to load. */
  createEngine(): E | Promise<E>;
  createSession(engine: E, source: FileSource, password: string | undefined): S;
  positionGet(key: string): Promise<Position | null>;
  positionSet(key: string, position: PositionInput): Promise<void>;
  recentAdd(path: string, name: string): Promise<RecentFile[]>;
  recentRemove(path: string): Promise<RecentFile[]>;
  askChoice(request: ChoiceRequest): Promise<string>;
  /** Called for the session of the tab being left (another tab comes forward or it closes). */
  clearSearch(session: S): void;
  /** The save flow; without it the unsaved-changes question offers no "Save". */
  saveTab?: (id: string, mode: SaveMode) => Promise<boolean>;
  positionDelayMs?: number;
}

export class TabStore<S extends TabSession, E extends TabEngine = TabEngine> {
  readonly state = new Store<TabStoreState<S>>({ tabs: [], activeId: null });
  readonly recentFiles: RecentFiles;

  private counter = 0;
  private closingWindow = false;
  /** Raised for a tab by every open step and by closing, so a late open step knows it is stale. */
  private readonly openTokens = new Map<string, number>();
  private readonly positions: PositionKeeper;
  private readonly sessionWatchers = new Map<string, () => void>();
  /** The password each source was opened with, for reopening it after a save. */
  private readonly passwords = new WeakMap<FileSource, string>();

  constructor(private readonly deps: TabStoreDeps<S, E>) {
    this.recentFiles = new RecentFiles(deps);
    this.positions = new PositionKeeper(
      (key, position) => deps.positionSet(key, position),
      (id) => this.tab(id)?.source?.key,
      deps.positionDelayMs,
    );
  }

  get tabs(): readonly DocumentTab<S>[] {
    return this.state.get().tabs;
  }

  get active(): DocumentTab<S> | null {
    const { tabs, activeId } = this.state.get();
    return tabs.find((t) => t.id === activeId) ?? null;
  }

  get recentStore(): Store<{ readonly list: readonly RecentFile[] }> {
    return this.recentFiles.store;
  }

  get recent(): readonly RecentFile[] {
    return this.recentFiles.list;
  }

  setRecent(list: readonly RecentFile[]): void {
    this.recentFiles.set(list);
  }

  tab(id: string): DocumentTab<S> | undefined {
    return this.tabs.find((t) => t.id === id);
  }

  /** Opens a host path in a tab, or activates the tab that already shows it. */
  async openPath(path: string): Promise<void> {
    const existing = this.tabs.find((t) => t.path === path);
    if (existing) {
      this.activate(existing.id);
      return;
    }
    const id = this.addTab({ title: baseName(path), path });
    const token = this.nextToken(id);
    let source: FileSource;
    try {
      source = await this.deps.hostSource(path);
    } catch (err) {
      if (this.isCurrent(id, token)) this.patch(id, { status: "error", error: messageOf(err) });
      this.recentFiles.remove(path);
      return;
    }
    if (!this.isCurrent(id, token)) {
      source.release?.();
      return;
    }
    this.patch(id, { source });
    await this.openStep(id, source);
  }

  /** Opens a file object (only without the host) in a new tab. */
  async openFile(file: File): Promise<void> {
    const id = this.addTab({ title: file.name });
    const token = this.nextToken(id);
    let source: FileSource;
    try {
      source = await this.deps.fileSource(file);
    } catch (err) {
      if (this.isCurrent(id, token)) this.patch(id, { status: "error", error: messageOf(err) });
      return;
    }
    if (!this.isCurrent(id, token)) return;
    this.patch(id, { source });
    await this.openStep(id, source);
  }

  async retry(id: string, password?: string): Promise<void> {
    const tab = this.tab(id);
    if (!tab) return;
    if (tab.source) {
      this.patch(id, { status: "loading" });
      await this.openStep(id, tab.source, password);
    } else if (tab.path !== undefined) {
      const path = tab.path;
      if (await this.close(id)) await this.openPath(path);
    }
  }

  /** Closes a tab, asking about unsaved changes first; answers whether it closed. */
  async close(id: string): Promise<boolean> {
    const tab = this.tab(id);
    if (!tab) return true;
    if (tab.session?.dirty) {
      this.activate(id);
      const { saveTab } = this.deps;
      const mayClose = await mayCloseUnsaved(tab.title, {
        askChoice: (request) => this.deps.askChoice(request),
        ...(saveTab ? { save: () => saveTab(id, "save") } : {}),
        stillDirty: () => this.tab(id)?.session?.dirty === true,
      });
      if (!mayClose) return false;
    }
    const current = this.tab(id);
    if (!current) return true;
    this.positions.close(id);
    this.nextToken(id);
    this.sessionWatchers.get(id)?.();
    this.sessionWatchers.delete(id);
    if (current.session) {
      current.session.close().catch((err: unknown) => console.error("[tabs] closing a document failed", err));
    }
    if (this.state.get().activeId === id && current.session) this.deps.clearSearch(current.session);
    this.state.set(removeTab(this.state.get(), id));
    this.openTokens.delete(id);
    return true;
  }

  activate(id: string): void {
    const { activeId } = this.state.get();
    if (activeId === id || !this.tab(id)) return;
    if (activeId !== null) this.leave(activeId);
    this.state.set({ activeId: id });
  }

  cycle(dir: 1 | -1): void {
    const target = cycleTarget(this.state.get(), dir);
    if (target !== null) this.activate(target);
  }

  /** Receives the page view's latest reading position; it is stored once scrolling settles. */
  reportView(id: string, position: PositionInput): void {
    if (this.tab(id)) this.positions.report(id, position);
  }

  /** Stores every position still waiting for its delay; the window is about to close. */
  flushPositions(): Promise<void> {
    return this.positions.flushAll();
  }

  /**
   * The window's close guard: dirty tabs are closed in turn, and only when all of them went are the
   * pending positions written, since a position reported moments before closing would otherwise be
   * lost with its timer. A request while one is running answers false: its questions are open.
   */
  async guardWindowClose(): Promise<boolean> {
    if (this.closingWindow) return false;
    this.closingWindow = true;
    try {
      const close = await this.closeDirtyTabs();
      if (close) await this.flushPositions();
      return close;
    } finally {
      this.closingWindow = false;
    }
  }

  /** Closes every tab with unsaved changes in turn; answers false at the first refusal. */
  async closeDirtyTabs(): Promise<boolean> {
    for (const tab of this.tabs.filter((t) => t.session?.dirty)) {
      if (!(await this.close(tab.id))) return false;
    }
    return true;
  }

  /**
   * After a save, opens the saved file in the same tab with the old password. Answers whether it
   * worked; on failure the old document stays in the tab.
   */
  async reopenSaved(id: string, path: string): Promise<boolean> {
    const tab = this.tab(id);
    if (!tab?.session) return false;
    const initial = this.positions.latest(id) ?? tab.initial ?? null;
    const password = tab.source ? this.passwords.get(tab.source) : undefined;
    let source: FileSource;
    let session: S;
    let pageCount: number;
    try {
      source = await this.deps.hostSource(path);
      const opening = await openEngine(() => this.deps.createEngine(), source, password);
      if (opening.kind !== "opened") throw new Error(opening.kind === "error" ? opening.message : "password");
      pageCount = opening.engine.pageCount;
      session = this.createSession(opening.engine, source, password);
    } catch (err) {
      console.warn("[tabs] reopening the saved file failed", err);
      return false;
    }
    const now = this.tab(id);
    if (!now?.session) {
      await session.close();
      return false;
    }
    if (password !== undefined) this.passwords.set(source, password);
    const old = now.session;
    void this.positions.flush(id);
    this.patch(id, {
      path,
      title: source.name,
      source,
      session,
      pageCount,
      initial: initial === null ? null : { updatedAt: 0, ...initial },
      docVersion: now.docVersion + 1,
      dirty: session.dirty,
    });
    this.watchSession(id, session);
    old.close().catch((err: unknown) => console.error("[tabs] closing a document failed", err));
    this.recentFiles.add(path, source.name);
    return true;
  }

  // ---- inside ----

  /** A session over an opened engine; the engine is closed when the session cannot be made. */
  private createSession(engine: E, source: FileSource, password: string | undefined): S {
    try {
      return this.deps.createSession(engine, source, password);
    } catch (err) {
      void engine.close();
      throw err;
    }
  }

  private addTab(fields: { title: string; path?: string }): string {
    this.counter += 1;
    const id = `tab-${this.counter}`;
    const tab: DocumentTab<S> = {
      id,
      title: fields.title,
      ...(fields.path === undefined ? {} : { path: fields.path }),
      status: "loading",
      passwordIncorrect: false,
      docVersion: 0,
      dirty: false,
    };
    const { tabs, activeId } = this.state.get();
    if (activeId !== null) this.leave(activeId);
    this.state.set({ tabs: [...tabs, tab], activeId: id });
    return id;
  }

  private patch(id: string, patch: Partial<DocumentTab<S>>): void {
    this.state.set({ tabs: updateTab(this.state.get().tabs, id, patch) });
  }

  private nextToken(id: string): number {
    const token = (this.openTokens.get(id) ?? 0) + 1;
    this.openTokens.set(id, token);
    return token;
  }

  private isCurrent(id: string, token: number): boolean {
    return this.openTokens.get(id) === token && this.tab(id) !== undefined;
  }

  private async openStep(id: string, source: FileSource, password?: string): Promise<void> {
    const token = this.nextToken(id);
    const [opening, position] = await Promise.all([
      openEngine(() => this.deps.createEngine(), source, password),
      this.deps.positionGet(source.key).catch(() => null),
    ]);
    if (!this.isCurrent(id, token)) {
      if (opening.kind === "opened") await opening.engine.close();
      return;
    }
    if (opening.kind === "password") {
      this.patch(id, { status: "password", passwordIncorrect: opening.incorrect });
      return;
    }
    if (opening.kind === "error") {
      this.patch(id, { status: "error", error: opening.message });
      return;
    }
    let session: S;
    try {
      session = this.createSession(opening.engine, source, password);
    } catch (err) {
      this.patch(id, { status: "error", error: messageOf(err) });
      return;
    }
    if (password !== undefined) this.passwords.set(source, password);
    this.patch(id, {
      status: "ready",
      session,
      pageCount: opening.engine.pageCount,
      initial: position,
      error: undefined,
      passwordIncorrect: false,
      dirty: session.dirty,
    });
    markOnce("tab-ready");
    this.watchSession(id, session);
    if (source.path !== undefined) this.recentFiles.add(source.path, source.name);
  }

  private watchSession(id: string, session: S): void {
    this.sessionWatchers.get(id)?.();
    const stop = session.subscribe(() => {
      const tab = this.tab(id);
      if (tab?.session === session && tab.dirty !== session.dirty) this.patch(id, { dirty: session.dirty });
    });
    this.sessionWatchers.set(id, stop);
  }

  /** Leaving a tab: its latest position becomes its initial one, and its search ends. */
  private leave(id: string): void {
    const position = this.positions.latest(id);
    if (position) this.patch(id, { initial: { updatedAt: 0, ...position } });
    const session = this.tab(id)?.session;
    if (session) this.deps.clearSearch(session);
  }
}
