import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import type { FileSource } from "../engine/types";
import type { Position, RecentFile } from "../host/types";
import type { ChoiceRequest } from "../state/messages";
import type { TabEngine } from "./sessionOpener";
import { TabStore, type TabStoreDeps } from "./tabStore";

class PasswordRequiredError extends Error {
  override name = "PasswordRequiredError";
  constructor(readonly incorrect: boolean) {
    super(incorrect ? "Incorrect password." : "This document is password protected.");
  }
}

class FakeDoc {
  dirty = false;
  closed = false;
  private listeners: (() => void)[] = [];
  constructor(readonly source: FileSource) {}
  subscribe(l: () => void) {
    this.listeners.push(l);
    return () => (this.listeners = this.listeners.filter((x) => x !== l));
  }
  edit() {
    this.dirty = true;
    for (const l of this.listeners) l();
  }
  async close() {
    this.closed = true;
  }
}

/** Files the fake engine knows: a password (or none), or a failure message. */
interface FakeFile {
  password?: string;
  fail?: string;
  pages?: number;
  missing?: boolean;
}

function setup(files: Record<string, FakeFile>, extra: Partial<TabStoreDeps<FakeDoc>> = {}) {
  const engines: { closed: boolean; source?: FileSource }[] = [];
  const recent: RecentFile[] = [];
  const positions = new Map<string, Position>();
  const questions: ChoiceRequest[] = [];
  const answers: string[] = [];
  const calls = {
    clearSearch: 0,
    positionSet: [] as [string, unknown][],
    recentRemove: [] as string[],
    released: [] as string[],
  };
  const source = (path: string): FileSource => ({
    path,
    name: path.split("/").pop()!,
    size: 10,
    key: `key-${path}`,
    readRange: async () => new Uint8Array(),
    release: () => calls.released.push(path),
  });
  const deps: TabStoreDeps<FakeDoc> = {
    async hostSource(path) {
      if (!files[path] || files[path].missing) throw new Error(`Cannot open “${path}”: No such file or directory (os error 2)`);
      return source(path);
    },
    async fileSource(file) {
      return { ...source(file.name), path: undefined };
    },
    createEngine(): TabEngine {
      const record: { closed: boolean; source?: FileSource } = { closed: false };
      engines.push(record);
      return {
        pageCount: 3,
        async open(src, options) {
          record.source = src;
          const file = files[src.path ?? src.name] ?? {};
          if (file.fail) throw new Error(file.fail);
          if (file.password !== undefined && options?.password !== file.password) {
            throw new PasswordRequiredError(options?.password !== undefined);
          }
        },
        close() {
          record.closed = true;
        },
      };
    },
    createSession: (_engine, src) => new FakeDoc(src),
    positionGet: async (key) => positions.get(key) ?? null,
    positionSet: async (key, p) => {
      calls.positionSet.push([key, p]);
    },
    recentAdd: async (path, name) => {
      recent.unshift({ path, name, openedAt: 1 });
      return [...recent];
    },
    recentRemove: async (path) => {
      calls.recentRemove.push(path);
      return recent.filter((r) => r.path !== path);
    },
    askChoice: async (request) => {
      questions.push(request);
      return answers.shift() ?? request.dismissId;
    },
    clearSearch: () => {
      calls.clearSearch += 1;
    },
    ...extra,
  };
  const store = new TabStore(deps);
  return { store, deps, engines, questions, answers, calls, positions };
}

const ids = (store: TabStore<FakeDoc>) => store.tabs.map((t) => t.id);

describe("opening", () => {
  test("a path opens a ready tab with the stored position and is added to the recent list", async () => {
    const { store, positions } = setup({ "/d/report.pdf": {} });
    const position: Position = { page: 2, offset: 0.5, zoomMode: "auto", scale: 1, updatedAt: 7 };
    positions.set("key-/d/report.pdf", position);
    await store.openPath("/d/report.pdf");
    const tab = store.active!;
    expect(tab).toMatchObject({ id: "tab-1", title: "report.pdf", status: "ready", pageCount: 3, initial: position });
    expect(tab.session).toBeInstanceOf(FakeDoc);
    await Promise.resolve();
    expect(store.recent.map((r) => r.path)).toEqual(["/d/report.pdf"]);
  });

  test("opening a path that is already open activates its tab", async () => {
    const { store, engines } = setup({ "/a.pdf": {}, "/b.pdf": {} });
    await store.openPath("/a.pdf");
    await store.openPath("/b.pdf");
    await store.openPath("/a.pdf");
    expect(ids(store)).toEqual(["tab-1", "tab-2"]);
    expect(store.active?.id).toBe("tab-1");
    expect(engines).toHaveLength(2);
  });

  test("a tab shows loading until the open step finishes", async () => {
    const { store } = setup({ "/a.pdf": {} });
    const opening = store.openPath("/a.pdf");
    expect(store.active).toMatchObject({ status: "loading", title: "a.pdf" });
    await opening;
    expect(store.active?.status).toBe("ready");
  });

  test("a file that disappeared shows the error and leaves the recent list", async () => {
    const { store, calls } = setup({ "/gone.pdf": { missing: true } });
    await store.openPath("/gone.pdf");
    expect(store.active).toMatchObject({
      status: "error",
      error: "Cannot open “/gone.pdf”: No such file or directory (os error 2)",
    });
    expect(calls.recentRemove).toEqual(["/gone.pdf"]);
  });

  test("an invalid file gives the error status and releases its engine", async () => {
    const { store, engines } = setup({ "/bad.pdf": { fail: "This file is not a valid PDF, or it is damaged." } });
    await store.openPath("/bad.pdf");
    expect(store.active).toMatchObject({ status: "error", error: "This file is not a valid PDF, or it is damaged." });
    expect(engines[0].closed).toBe(true);
  });

  test.each([
    {
      name: "made once its code has loaded opens the file",
      made: "later",
      expected: { status: "ready", pageCount: 3 },
      released: [],
    },
    {
      name: "whose code could not be loaded gives that error and the file's handle back",
      made: "never",
      expected: { status: "error", error: "The engine's code could not be loaded." },
      released: ["/a.pdf"],
    },
  ])("an engine $name", async ({ made, expected, released }) => {
    const { store, deps, calls } = setup({ "/a.pdf": {} });
    const make = deps.createEngine.bind(deps);
    deps.createEngine = async () => {
      await Promise.resolve();
      if (made === "never") throw new Error("The engine's code could not be loaded.");
      return make();
    };
    await store.openPath("/a.pdf");
    expect(store.active).toMatchObject(expected);
    expect(calls.released).toEqual(released);
  });

  test("tab ids count up and never repeat after closing", async () => {
    const { store } = setup({ "/a.pdf": {}, "/b.pdf": {} });
    await store.openPath("/a.pdf");
    await store.close("tab-1");
    await store.openPath("/b.pdf");
    expect(ids(store)).toEqual(["tab-2"]);
  });

  test("a file object opens without a path and is not added to the recent list", async () => {
    const { store } = setup({ "x.pdf": {} });
    await store.openFile(new File(["%PDF"], "x.pdf"));
    await Promise.resolve();
    expect(store.active).toMatchObject({ title: "x.pdf", status: "ready" });
    expect(store.active?.path).toBeUndefined();
    expect(store.recent).toEqual([]);
  });

  test("closing a tab while it opens releases the engine and adds nothing", async () => {
    let release: () => void = () => {};
    const { store, engines } = setup(
      { "/a.pdf": {} },
      { positionGet: () => new Promise((r) => (release = () => r(null))) },
    );
    const opening = store.openPath("/a.pdf");
    await vi.waitFor(() => expect(engines).toHaveLength(1));
    await store.close("tab-1");
    release();
    await opening;
    expect(store.tabs).toEqual([]);
    expect(engines[0].closed).toBe(true);
  });
  test("closing a tab while its file is described gives the file back and opens no engine", async () => {
    let answer: (source: FileSource) => void = () => {};
    const released: string[] = [];
    const { store, engines } = setup(
      { "/a.pdf": {} },
      { hostSource: () => new Promise((resolve) => (answer = resolve)) },
    );
    const opening = store.openPath("/a.pdf");
    await store.close("tab-1");
    answer({
      path: "/a.pdf",
      name: "a.pdf",
      size: 10,
      key: "k",
      readRange: async () => new Uint8Array(),
      release: () => released.push("/a.pdf"),
    });
    await opening;
    expect(released).toEqual(["/a.pdf"]);
    expect(engines).toEqual([]);
    expect(store.tabs).toEqual([]);
  });
});

describe("passwords and retry", () => {
  test("password needed, wrong password, right password", async () => {
    const { store, engines } = setup({ "/p.pdf": { password: "s3cret" } });
    await store.openPath("/p.pdf");
    expect(store.active).toMatchObject({ status: "password", passwordIncorrect: false });
    await store.retry("tab-1", "wrong");
    expect(store.active).toMatchObject({ status: "password", passwordIncorrect: true });
    await store.retry("tab-1", "s3cret");
    expect(store.active).toMatchObject({ status: "ready", passwordIncorrect: false });
    expect(engines.map((e) => e.closed)).toEqual([true, true, false]);
  });

  test("retry of a failed stat opens the path again in a new tab", async () => {
    const files: Record<string, FakeFile> = { "/late.pdf": { missing: true } };
    const { store } = setup(files);
    await store.openPath("/late.pdf");
    files["/late.pdf"] = {};
    await store.retry("tab-1");
    expect(ids(store)).toEqual(["tab-2"]);
    expect(store.active?.status).toBe("ready");
  });
});

describe("closing", () => {
  async function threeTabs() {
    const env = setup({ "/a.pdf": {}, "/b.pdf": {}, "/c.pdf": {} });
    for (const p of ["/a.pdf", "/b.pdf", "/c.pdf"]) await env.store.openPath(p);
    return env;
  }

  test("closing the active middle tab activates the one that moved into its place", async () => {
    const { store } = await threeTabs();
    store.activate("tab-2");
    expect(await store.close("tab-2")).toBe(true);
    expect(ids(store)).toEqual(["tab-1", "tab-3"]);
    expect(store.active?.id).toBe("tab-3");
  });

  test("closing the last tab leaves none active and closes its document", async () => {
    const { store } = setup({ "/a.pdf": {} });
    await store.openPath("/a.pdf");
    const doc = store.active!.session!;
    await store.close("tab-1");
    expect(store.active).toBeNull();
    expect(doc.closed).toBe(true);
  });

  test.each([
    ["Cancel", "cancel", false],
    ["dismiss", undefined, false],
    ["Don’t save", "discard", true],
  ])("a dirty tab answered with %s", async (_n, answer, closed) => {
    const { store, questions, answers } = await threeTabs();
    store.tab("tab-1")!.session!.edit();
    if (answer) answers.push(answer);
    expect(await store.close("tab-1")).toBe(closed);
    expect(questions[0]).toMatchObject({
      title: "Save changes to “a.pdf”?",
      message: "Your page changes will be lost if you don’t save them.",
      dismissId: "cancel",
    });
    expect(questions[0].choices.map((c) => c.label)).toEqual(["Don’t save", "Cancel"]);
    expect(store.tab("tab-1") === undefined).toBe(closed);
    if (!closed) expect(store.active?.id).toBe("tab-1");
  });

  test("with a save flow, Save is offered; a cancelled save keeps the tab", async () => {
    const saveTab = vi.fn(async () => false);
    const env = setup({ "/a.pdf": {} }, { saveTab });
    await env.store.openPath("/a.pdf");
    env.store.active!.session!.edit();
    env.answers.push("save");
    expect(await env.store.close("tab-1")).toBe(false);
    expect(saveTab).toHaveBeenCalledWith("tab-1", "save");
    expect(env.questions[0].choices.find((c) => c.primary)?.id).toBe("save");
    expect(env.store.tabs).toHaveLength(1);
  });

  test("the window guard asks about each dirty tab in turn and stops at the first refusal", async () => {
    const { store, questions, answers } = await threeTabs();
    store.tab("tab-1")!.session!.edit();
    store.tab("tab-3")!.session!.edit();
    answers.push("discard", "cancel");
    expect(await store.closeDirtyTabs()).toBe(false);
    expect(questions.map((q) => q.title)).toEqual(["Save changes to “a.pdf”?", "Save changes to “c.pdf”?"]);
    expect(ids(store)).toEqual(["tab-2", "tab-3"]);
    expect(store.active?.id).toBe("tab-3");
    answers.push("discard");
    expect(await store.closeDirtyTabs()).toBe(true);
    expect(ids(store)).toEqual(["tab-2"]);
  });

  test("an edit marks the tab dirty", async () => {
    const { store } = setup({ "/a.pdf": {} });
    await store.openPath("/a.pdf");
    const seen: boolean[] = [];
    store.state.subscribe((s) => seen.push(s.tabs[0].dirty));
    store.active!.session!.edit();
    expect(store.active?.dirty).toBe(true);
    expect(seen).toEqual([true]);
  });
});

describe("switching and positions", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  const pos = (page: number) => ({ page, offset: 0, zoomMode: "auto", scale: 1 });

  test("positions are stored 600 ms after the last report", async () => {
    const { store, calls } = setup({ "/a.pdf": {} });
    await store.openPath("/a.pdf");
    store.reportView("tab-1", pos(2));
    vi.advanceTimersByTime(400);
    store.reportView("tab-1", pos(3));
    vi.advanceTimersByTime(599);
    expect(calls.positionSet).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(calls.positionSet).toEqual([["key-/a.pdf", pos(3)]]);
  });

  test("closing a tab sends its pending position at once", async () => {
    const { store, calls } = setup({ "/a.pdf": {} });
    await store.openPath("/a.pdf");
    store.reportView("tab-1", pos(5));
    await store.close("tab-1");
    expect(calls.positionSet).toEqual([["key-/a.pdf", pos(5)]]);
    vi.advanceTimersByTime(1000);
    expect(calls.positionSet).toHaveLength(1);
  });

  test("closing the window sends every pending position at once", async () => {
    const { store, calls } = setup({ "/a.pdf": {}, "/b.pdf": {} });
    await store.openPath("/a.pdf");
    await store.openPath("/b.pdf");
    store.reportView("tab-1", pos(5));
    store.reportView("tab-2", pos(7));
    await store.flushPositions();
    expect(calls.positionSet).toEqual([
      ["key-/a.pdf", pos(5)],
      ["key-/b.pdf", pos(7)],
    ]);
    vi.advanceTimersByTime(1000);
    expect(calls.positionSet).toHaveLength(2);
  });

  test("the window's close guard writes pending positions once every dirty tab went, not before", async () => {
    const { store, calls, answers } = setup({ "/a.pdf": {}, "/b.pdf": {} });
    await store.openPath("/a.pdf");
    await store.openPath("/b.pdf");
    store.tab("tab-2")!.session!.edit();
    store.reportView("tab-1", pos(4));
    answers.push("cancel");
    expect(await store.guardWindowClose()).toBe(false);
    expect(calls.positionSet).toEqual([]);
    answers.push("discard");
    expect(await store.guardWindowClose()).toBe(true);
    expect(calls.positionSet).toEqual([["key-/a.pdf", pos(4)]]);
  });

  test("a second close request while the guard's question is open answers false and asks nothing", async () => {
    let answer: (id: string) => void = () => {};
    const env = setup({ "/a.pdf": {} }, { askChoice: () => new Promise((r) => (answer = r)) });
    await env.store.openPath("/a.pdf");
    env.store.active!.session!.edit();
    const first = env.store.guardWindowClose();
    expect(await env.store.guardWindowClose()).toBe(false);
    answer("discard");
    expect(await first).toBe(true);
    expect(env.store.tabs).toHaveLength(0);
  });

  test("leaving a tab keeps its latest position as initial and clears the search", async () => {
    const { store, calls } = setup({ "/a.pdf": {}, "/b.pdf": {} });
    await store.openPath("/a.pdf");
    await store.openPath("/b.pdf");
    store.activate("tab-1");
    store.reportView("tab-1", pos(4));
    const before = calls.clearSearch;
    store.cycle(1);
    expect(store.active?.id).toBe("tab-2");
    expect(store.tab("tab-1")?.initial).toMatchObject(pos(4));
    expect(calls.clearSearch).toBe(before + 1);
    store.cycle(1);
    expect(store.active?.id).toBe("tab-1");
    store.cycle(-1);
    expect(store.active?.id).toBe("tab-2");
  });
});

describe("reopening after save", () => {
  test("replaces the document in one step, raises docVersion and closes the old one", async () => {
    const { store } = setup({ "/p.pdf": { password: "pw" }, "/saved.pdf": { password: "pw" } });
    await store.openPath("/p.pdf");
    await store.retry("tab-1", "pw");
    const old = store.active!.session!;
    old.edit();
    expect(await store.reopenSaved("tab-1", "/saved.pdf")).toBe(true);
    expect(store.active).toMatchObject({ title: "saved.pdf", path: "/saved.pdf", docVersion: 1, dirty: false, status: "ready" });
    expect(old.closed).toBe(true);
  });

  test("a failed reopen keeps the old, still dirty document", async () => {
    const { store, engines } = setup({ "/a.pdf": {}, "/saved.pdf": { fail: "boom" } });
    await store.openPath("/a.pdf");
    const old = store.active!.session!;
    old.edit();
    expect(await store.reopenSaved("tab-1", "/saved.pdf")).toBe(false);
    expect(store.active).toMatchObject({ session: old, dirty: true, docVersion: 0 });
    expect(engines.at(-1)!.closed).toBe(true);
  });
});
