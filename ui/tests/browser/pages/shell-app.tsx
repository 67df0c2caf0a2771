// The application shell over fake files and documents, without the host.
import "../../../src/host/polyfills";
import { useSyncExternalStore } from "react";
import { createRoot } from "react-dom/client";
import "../../../src/styles/base.css";
import "../../../src/styles/shell.css";
import "../../../src/styles/messages.css";
import type { FileSource } from "../../../src/engine/types";
import { askChoice } from "../../../src/state/messages";
import { viewerState } from "../../../src/state/viewer";
import { App } from "../../../src/shell/App";
import { registerShellHooks } from "../../../src/shell/hooks";
import { Shell, type ShellDocument } from "../../../src/shell/shell";
import type { TabEngine } from "../../../src/shell/tabStore";

class PasswordRequiredError extends Error {
  override name = "PasswordRequiredError";
  constructor(readonly incorrect: boolean) {
    super(incorrect ? "Incorrect password." : "This document is password protected.");
  }
}

class FakeDoc implements ShellDocument {
  dirty = false;
  canUndo = false;
  canRedo = false;
  private listeners: (() => void)[] = [];
  subscribe(l: () => void) {
    this.listeners.push(l);
    return () => {
      this.listeners = this.listeners.filter((x) => x !== l);
    };
  }
  getSnapshot = () => this.dirty;
  edit() {
    this.dirty = true;
    this.canUndo = true;
    for (const l of this.listeners) l();
  }
  async close() {}
}

/** path or file name → what opening it does */
const files: Record<string, { password?: string; fail?: string; missing?: boolean }> = {};
const log: string[] = [];

const source = (path: string | undefined, name: string): FileSource => ({
  ...(path === undefined ? {} : { path }),
  name,
  size: 1,
  key: `key-${path ?? name}`,
  readRange: async () => new Uint8Array(),
});

const shell = new Shell(
  {
    async hostSource(path) {
      const file = files[path];
      if (!file || file.missing) throw new Error(`Cannot open “${path}”: No such file or directory (os error 2)`);
      return source(path, path.split("/").pop()!);
    },
    fileSource: async (file) => source(undefined, file.name),
    createEngine(): TabEngine {
      return {
        pageCount: 4,
        async open(src, options) {
          const file = files[src.path ?? src.name] ?? {};
          if (file.fail) throw new Error(file.fail);
          if (file.password !== undefined && options?.password !== file.password) {
            throw new PasswordRequiredError(options?.password !== undefined);
          }
        },
        close() {},
      };
    },
    createDocument: () => new FakeDoc(),
    positionGet: async () => null,
    positionSet: async () => {},
    recentAdd: async () => [],
    recentRemove: async () => [],
    askChoice,
    clearSearch: () => log.push("clearSearch"),
  },
  false,
);

registerShellHooks({ rotatePages: (_doc, delta) => log.push(`rotate ${delta}`) });

function FakeDocument({ doc, title }: { doc: FakeDoc; title: string }) {
  const dirty = useSyncExternalStore(doc.subscribe.bind(doc), doc.getSnapshot);
  return (
    <div className="fake-doc">
      {title} {dirty ? "edited" : "clean"}
      <button type="button" onClick={() => doc.edit()}>
        Edit
      </button>
    </div>
  );
}

const controls = {
  shell,
  files,
  log,
  setPages(page: number, pageCount: number) {
    viewerState.set({ page, pageCount });
  },
  editActive() {
    (shell.tabs.active?.doc as FakeDoc | undefined)?.edit();
  },
};
(window as unknown as { app: typeof controls }).app = controls;

createRoot(document.getElementById("root")!).render(
  <App
    shell={shell}
    sources={{ hostSource: async (p) => source(p, p), fileSource: async (f) => source(undefined, f.name) }}
    renderDocument={(tab) => <FakeDocument doc={tab.doc as FakeDoc} title={tab.title} />}
  />,
);
