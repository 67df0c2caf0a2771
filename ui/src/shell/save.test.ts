import { describe, expect, test } from "vitest";
import { EditableDocument } from "../document/editableDocument";
import { FakeEngine, fakePages } from "../document/testing/fakeEngine";
import { hostFileSource } from "../engine/fileSource";
import { createDisplaySwitches } from "../session/switches";
import { Messages } from "../state/messages";
import { saveDeps, saveTab, signedQuestion, type SaveDeps, type SaveResult, type SaveRoutine } from "./save";
import { Shell } from "./shell";

/** A shell whose files open unless listed in `broken`. */
async function shellWithTab(host: boolean, broken: string[] = []) {
  const shell = new Shell(
    {
      async hostSource(path) {
        if (broken.includes(path)) throw new Error("gone");
        return { path, name: path.split("/").pop()!, size: 1, key: path, readRange: async () => new Uint8Array() };
      },
      fileSource: async () => {
        throw new Error("unused");
      },
      createEngine: () => new FakeEngine({ pages: fakePages(1) }),
      createDocument: (engine, source) => new EditableDocument({ engine, source }),
      positionGet: async () => null,
      positionSet: async () => {},
      recentAdd: async () => [],
      recentRemove: async () => [],
      askChoice: async (r) => r.dismissId,
    },
    { host, switches: createDisplaySwitches(null) },
  );
  await shell.tabs.openPath("/d/a.pdf");
  return shell;
}

const deps: SaveDeps = {
  askSigned: async () => "cancel",
  chooseSavePath: async () => null,
  writeFile: async () => {},
  keepInMemory: () => {},
};

function routine(shell: Shell, result: SaveResult | Error, seen: string[] = []): SaveRoutine {
  return async (_doc, mode) => {
    seen.push(`${mode}:${shell.messages.busy.get().message}`);
    if (result instanceof Error) throw result;
    return result;
  };
}

describe("saveTab", () => {
  test.each<[string, SaveResult | Error, boolean, string | null]>([
    ["cancelled", { status: "cancelled" }, false, null],
    ["unchanged", { status: "unchanged" }, true, null],
    ["failed", new Error("“a.pdf” could not be saved: No space left on device (os error 28)"), false, "“a.pdf” could not be saved: No space left on device (os error 28)"],
    ["exported", { status: "saved", path: "/d/a (pages).pdf", reopen: false }, true, "Exported to “a (pages).pdf”."],
  ])("%s", async (_n, result, answer, toast) => {
    const shell = await shellWithTab(true);
    const seen: string[] = [];
    const mode = _n === "exported" ? "export" : "save";
    expect(await saveTab(shell, routine(shell, result, seen), "tab-1", mode, deps)).toBe(answer);
    expect(seen).toEqual([mode === "export" ? "export:Exporting…" : "save:Saving…"]);
    expect(shell.messages.busy.get().message).toBeNull();
    expect(shell.messages.toast.get().message).toBe(toast);
  });

  test("a saved file reopens in the same tab", async () => {
    const shell = await shellWithTab(true);
    const old = shell.tabs.active!.session!;
    expect(await saveTab(shell, routine(shell, { status: "saved", path: "/d/b.pdf", reopen: true }), "tab-1", "saveAs", deps)).toBe(true);
    expect(shell.tabs.active).toMatchObject({ title: "b.pdf", path: "/d/b.pdf", docVersion: 1 });
    expect(shell.tabs.active!.session).not.toBe(old);
    expect(old.document.closed).toBe(true);
    expect(shell.messages.toast.get().message).toBeNull();
  });

  test("a failed reopen keeps the old document and says where the file was saved", async () => {
    const shell = await shellWithTab(true, ["/d/b.pdf"]);
    const old = shell.tabs.active!.session;
    expect(await saveTab(shell, routine(shell, { status: "saved", path: "/d/b.pdf", reopen: true }), "tab-1", "saveAs", deps)).toBe(true);
    expect(shell.tabs.active?.session).toBe(old);
    expect(shell.messages.toast.get().message).toBe("Saved to “b.pdf”. Open it again to see the result.");
  });

  test("only a ready tab saves", async () => {
    const shell = await shellWithTab(true);
    const seen: string[] = [];
    expect(await saveTab(shell, routine(shell, { status: "unchanged" }, seen), "tab-9", "save", deps)).toBe(false);
    expect(seen).toEqual([]);
  });
});

describe("save hooks", () => {
  test.each([
    [["Jane Roe"], "Saving your changes into this file will invalidate the signature “Jane Roe”. Save them as a copy to keep the signed original intact."],
    [["A", "B"], "Saving your changes into this file will invalidate 2 signatures. Save them as a copy to keep the signed original intact."],
  ])("the signed-document question for %o", (names, message) => {
    const q = signedQuestion(names);
    expect(q.title).toBe("This document is digitally signed");
    expect(q.message).toBe(message);
    expect(q.choices.map((c) => c.id)).toEqual(["cancel", "anyway", "copy"]);
    expect(q.choices.find((c) => c.primary)?.label).toBe("Save as copy…");
    expect(q.dismissId).toBe("cancel");
  });

  test("keepInMemory serves a host file's later reads from the bytes", async () => {
    const disk = new Uint8Array([9, 9, 9, 9]);
    const source = await hostFileSource("/d/a.pdf", {
      statFile: async (path) => ({ path, name: "a.pdf", size: 4, key: "k" }),
      readFileRange: async (_path, offset, length) => disk.slice(offset, offset + length),
    });
    expect([...(await source.readRange(1, 3))]).toEqual([9, 9]);
    saveDeps(true, new Messages()).keepInMemory(source, new Uint8Array([1, 2, 3, 4]));
    expect([...(await source.readRange(1, 3))]).toEqual([2, 3]);
  });

  test("without the host the save path is the default name", async () => {
    expect(await saveDeps(false, new Messages()).chooseSavePath("a (pages).pdf", "/d")).toBe("a (pages).pdf");
  });
});
