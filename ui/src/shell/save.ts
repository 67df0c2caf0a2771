// The shell's part of saving: the busy message, the routine's hooks, reopening and messages.
import type { FileSource } from "../engine/types";
import type { SaveDeps, SaveResult, SignedAnswer } from "../save/types";
import { downloadBytes } from "../host/browser";
import { closeFileHandle, openSaveBuffer, saveDialog, saveFile, saveFileFromBuffer } from "../host/commands";
import { pageWriteFrom, writeDocument, type SaveCommands } from "../save/bufferedWrite";
import type { DocumentSession } from "../session/documentSession";
import type { Messages } from "../state/messages";
import { errorMessage } from "./errors";
import { baseName } from "./relativeTime";
import type { Shell } from "./shell";
import type { SaveMode } from "./tabStore";

export type { SaveDeps, SaveResult, SignedAnswer };

/** The save routine of the saving area: decides what to write and where, through `deps`. */
export type SaveRoutine = (session: DocumentSession, mode: SaveMode, deps: SaveDeps) => Promise<SaveResult>;

export function signedQuestion(names: readonly string[]) {
  const what = names.length === 1 ? `the signature \u201C${names[0]}\u201D` : `${names.length} signatures`;
  return {
    title: "This document is digitally signed",
    message: `Saving your changes into this file will invalidate ${what}. Save them as a copy to keep the signed original intact.`,
    choices: [
      { id: "cancel", label: "Cancel" },
      { id: "anyway", label: "Save anyway" },
      { id: "copy", label: "Save as copy\u2026", primary: true },
    ],
    dismissId: "cancel",
  };
}

/** Serves every later read of `source` from `bytes`, so the file may be replaced underneath. */
function keepInMemory(source: FileSource, bytes: Uint8Array): void {
  source.keepInMemory?.(bytes);
}

/** The host's saving commands, with the page's save buffers when the extension is there. */
const hostSaving = (): SaveCommands => ({ saveFile, openSaveBuffer, saveFileFromBuffer, closeFileHandle, writeFrom: pageWriteFrom() });

export function saveDeps(host: boolean, messages: Pick<Messages, "askChoice">): SaveDeps {
  return {
    askSigned: async (names) => (await messages.askChoice(signedQuestion(names))) as SignedAnswer,
    // Without the host the browser downloads the file under the default name.
    chooseSavePath: (defaultName, defaultDir) => (host ? saveDialog(defaultName, defaultDir) : Promise.resolve(defaultName)),
    writeFile: (path, bytes) => (host ? writeDocument(path, bytes, hostSaving()) : Promise.resolve(downloadBytes(baseName(path), bytes))),
    keepInMemory,
  };
}

/** Saves a ready tab; answers whether it was saved or had nothing to save. */
export async function saveTab(
  shell: Shell,
  routine: SaveRoutine,
  id: string,
  mode: SaveMode,
  deps: SaveDeps = saveDeps(shell.host, shell.messages),
): Promise<boolean> {
  const { runBusy, showToast } = shell.messages;
  const tab = shell.tabs.tab(id);
  if (tab?.status !== "ready" || !tab.session) return false;
  const session = tab.session;
  let result: SaveResult;
  try {
    result = await runBusy(mode === "export" ? "Exporting\u2026" : "Saving\u2026", () => routine(session, mode, deps));
  } catch (err) {
    showToast(errorMessage(err));
    return false;
  }
  if (result.status !== "saved") return result.status === "unchanged";
  const name = baseName(result.path);
  if (!result.reopen) {
    showToast(`Exported to \u201C${name}\u201D.`);
    return true;
  }
  if (shell.host && !(await shell.tabs.reopenSaved(id, result.path))) {
    showToast(`Saved to \u201C${name}\u201D. Open it again to see the result.`);
  }
  return true;
}
