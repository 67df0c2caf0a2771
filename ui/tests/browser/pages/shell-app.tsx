// The application shell over fake files (real document sessions over a fake engine), without the
// host.
import "../../../src/host/polyfills";
import { useSyncExternalStore } from "react";
import { createRoot } from "react-dom/client";
import "../../../src/styles/base.css";
import "../../../src/styles/shell.css";
import "../../../src/styles/messages.css";
import { useEffect } from "react";
import { EditableDocument } from "../../../src/document/editableDocument";
import { FakeEngine, fakePages } from "../../../src/document/testing/fakeEngine";
import type { FileSource, OpenOptions } from "../../../src/engine/types";
import type { DocumentSession } from "../../../src/session/documentSession";
import { createDisplaySwitches } from "../../../src/session/switches";
import { Tooltip } from "radix-ui";
import { Messages } from "../../../src/state/messages";
import { App } from "../../../src/shell/App";
import { Shell } from "../../../src/shell/shell";
import { runCloseGuard } from "../../../src/shell/startup";
import { registerUpdates } from "../../../src/update/registerUpdates";
import { UpdateBanner } from "../../../src/update/UpdateBanner";
import { openFilePaths } from "../../../src/update/hostUpdater";
import { Updater, type CheckAnswer } from "../../../src/update/updater";

class PasswordRequiredError extends Error {
  override name = "PasswordRequiredError";
  constructor(readonly incorrect: boolean) {
    super(incorrect ? "Incorrect password." : "This document is password protected.");
  }
}

/** path or file name → what opening it does */
const files: Record<string, { password?: string; fail?: string; missing?: boolean }> = {};

const source = (path: string | undefined, name: string): FileSource => ({
  ...(path === undefined ? {} : { path }),
  name,
  size: 1,
  key: `key-${path ?? name}`,
  readRange: async () => new Uint8Array(),
});

const messages = new Messages();
const shell = new Shell(
  {
    async hostSource(path) {
      const file = files[path];
      if (!file || file.missing) throw new Error(`Cannot open “${path}”: No such file or directory (os error 2)`);
      return source(path, path.split("/").pop()!);
    },
    fileSource: async (file) => source(undefined, file.name),
    createEngine: () => new ListedEngine(),
    createDocument: (engine, src) => new EditableDocument({ engine, source: src }),
    positionGet: async () => null,
    positionSet: async () => {},
    recentAdd: async () => [],
    recentRemove: async () => [],
    askChoice: messages.askChoice,
  },
  { host: false, switches: createDisplaySwitches(null), messages },
);

/** Four pages; opening follows what `files` says of the path or name. */
class ListedEngine extends FakeEngine {
  constructor() {
    super({ pages: fakePages(4) });
  }

  override async open(src: FileSource, options?: OpenOptions): Promise<void> {
    const file = files[src.path ?? src.name] ?? {};
    if (file.fail) throw new Error(file.fail);
    if (file.password !== undefined && options?.password !== file.password) {
      throw new PasswordRequiredError(options?.password !== undefined);
    }
    this.pageCount = 4;
  }
}

/** An edit that changes nothing visible but counts as a change. */
const touch = (session: DocumentSession) => session.document.edit((list) => list.slice());

/** Stands in for the document view: reports page 1 as a page view would, and shows the state. */
function FakeDocument({ session, title }: { session: DocumentSession; title: string }) {
  const doc = session.document;
  const dirty = useSyncExternalStore(doc.subscribe, () => doc.dirty);
  useEffect(() => session.viewerState.set({ page: 1, pageCount: doc.pageCount }), [session, doc]);
  return (
    <div className="fake-doc">
      {title} {dirty ? "edited" : "clean"}
      <button type="button" onClick={() => touch(session)}>
        Edit
      </button>
    </div>
  );
}

/** The host's update commands: checks answer what the test set; installs record the files handed on. */
const updates = {
  answer: { status: "upToDate" } as CheckAnswer,
  checks: 0,
  installs: 0,
  reopened: [] as string[],
};
const updater = new Updater({
  checkCommand: async () => {
    updates.checks++;
    return updates.answer;
  },
  installCommand: async () => {
    updates.installs++;
    updates.reopened = openFilePaths(shell.tabs.tabs);
  },
  toast: messages.showToast,
});
// Wired as the program's entry wires it: installing first asks about every unsaved tab.
updater.setInstallGuard(() => runCloseGuard(shell));
registerUpdates(updater, (features) => shell.features.set(features));

const controls = {
  shell,
  files,
  updates,
  setPages(page: number, pageCount: number) {
    shell.activeSession?.viewerState.set({ page, pageCount });
  },
  editActive() {
    const session = shell.activeSession;
    if (session) touch(session);
  },
  /** The page rotations of the document open from `path`. */
  rotations(path: string): number[] | null {
    return shell.tabs.tabs.find((t) => t.path === path)?.session?.document.pages.map((p) => p.rotation) ?? null;
  },
};
/** What the browser tests reach through `window.app`. */
export type ShellAppControls = typeof controls;
(window as unknown as { app: ShellAppControls }).app = controls;

createRoot(document.getElementById("root")!).render(
  <>
    <App
      shell={shell}
      sources={{ hostSource: async (p) => source(p, p), fileSource: async (f) => source(undefined, f.name) }}
      renderDocument={(tab, session) => <FakeDocument session={session} title={tab.title} />}
    />
    <Tooltip.Provider delayDuration={0}>
      <UpdateBanner updater={updater} />
    </Tooltip.Provider>
  </>,
);
