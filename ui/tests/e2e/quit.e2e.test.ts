// Quitting while a worker waits on a dialog the user has not answered: the program still ends,
// and a launch right after the quit becomes the single instance with a window of its own.
import { execFileSync, spawn, spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { executablePath, startApp, waitFor, type RunningApp } from "./harness";

const appId = "app.korvia.Viewer";
let work: string;

beforeAll(() => {
  work = mkdtempSync(join(tmpdir(), "korvia-e2e-quit-"));
  writeFileSync(join(work, "notes.pdf"), "%PDF-1.4\n");
});

afterAll(() => {
  if (work) rmSync(work, { recursive: true, force: true });
});

function busCall(env: Record<string, string>, method: string): string {
  return execFileSync("gdbus", ["call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
    "/org/freedesktop/DBus", "--method", `org.freedesktop.DBus.${method}`, appId], { env, encoding: "utf8" });
}

/** The process that holds the single-instance name, or null while nobody does. */
function nameOwner(env: Record<string, string>): number | null {
  if (!busCall(env, "NameHasOwner").includes("true")) return null;
  // The answer reads "(uint32 1234,)".
  return Number(/uint32 (\d+)/.exec(busCall(env, "GetConnectionUnixProcessID"))![1]);
}

function ended(pid: number): boolean {
  return !existsSync(`/proc/${pid}`) || /\) [ZX] /.test(readFileSync(`/proc/${pid}/stat`, "utf8"));
}

/**
 * Visible windows of the program other than its main window (GTK's dialogs), by id. They carry the
 * program's window class; the replace question has no title at all.
 */
function dialogWindows(app: RunningApp, main: string): string[] {
  const r = spawnSync("xdotool", ["search", "--onlyvisible", "--class", "^korvia-viewer$"], { env: app.env, encoding: "utf8" });
  return r.stdout.trim().split("\n").filter((id) => id !== "" && id !== main);
}

function callInBackground(app: RunningApp, command: string, args: unknown): Promise<unknown> {
  return app.exec(
    `fetch("ipc://localhost/" + args[0], { method: "POST", headers: { "content-type": "application/json" },
       body: JSON.stringify(args[1]) });`,
    command,
    args,
  );
}

/** Leaves the open dialog of the program waiting for an answer. */
async function openDialog(app: RunningApp, main: string): Promise<void> {
  await callInBackground(app, "open_dialog", {});
  await waitFor(async () => dialogWindows(app, main).length === 1, "the open dialog", 30000);
}

/** Answers the save dialog with a name whose ".pdf" file exists, and leaves the question asking. */
async function replaceQuestion(app: RunningApp, main: string): Promise<void> {
  await callInBackground(app, "save_dialog", { defaultName: "copy.pdf", defaultDir: work });
  const [chooser] = await waitFor(async () => {
    const windows = dialogWindows(app, main);
    return windows.length === 1 && windows;
  }, "the save dialog", 30000);
  execFileSync("xdotool", ["windowfocus", "--sync", chooser!], { env: app.env });
  execFileSync("xdotool", ["key", "--window", chooser!, "ctrl+a"], { env: app.env });
  // The dialog starts in the folder holding notes.pdf.
  execFileSync("xdotool", ["type", "--delay", "30", "notes"], { env: app.env });
  execFileSync("xdotool", ["key", "Return"], { env: app.env });
  await waitFor(async () => {
    const windows = dialogWindows(app, main);
    return windows.length === 1 && windows[0] !== chooser;
  }, "the replace question", 30000);
}

/** Leaves GTK's print dialog waiting for an answer. */
async function printDialog(app: RunningApp, _main: string): Promise<void> {
  await callInBackground(app, "native_print_dialog", {
    request: { pageCount: 1, currentPage: 1, landscape: false, marginIn: 0, docName: "notes.pdf" },
  });
  await waitFor(
    async () => spawnSync("xdotool", ["search", "--onlyvisible", "--name", "^Print$"], { env: app.env }).status === 0,
    "the print dialog",
    30000,
  );
}

describe("quitting while a worker waits on a dialog", () => {
  it.each([
    ["the open dialog", openDialog],
    ["the replace question", replaceQuestion],
    ["the print dialog", printDialog],
  ])("with %s: the program ends and the next launch starts its own window", async (_, leaveWaiting) => {
    const app = await startApp();
    let second: ReturnType<typeof spawn> | undefined;
    let first: number | undefined;
    try {
      await waitFor(() => app.exec<boolean>(`return document.readyState === "complete";`), "page load");
      first = await waitFor(async () => nameOwner(app.env), "the single-instance name");
      const main = await waitFor(async () => {
        const r = spawnSync("xdotool", ["search", "--onlyvisible", "--name", "Korvia Viewer$"], { env: app.env, encoding: "utf8" });
        return r.stdout.trim() || false;
      }, "the main window");
      await leaveWaiting(app, main);

      // Sent without waiting for its answer: the window (and the page that would read the answer)
      // is gone right after the command answers.
      await callInBackground(app, "window_destroy", {});
      await waitFor(async () => nameOwner(app.env) === null, "the name to be given up", 30000);
      second = spawn(executablePath(), [], {
        env: { ...app.env, KORVIA_AUTOMATION: "" },
        stdio: "ignore",
        detached: true,
      });
      const pid = second.pid!;
      await waitFor(async () => nameOwner(app.env) === pid, "the new launch to take the name", 30000);
      const windows = await waitFor(async () => {
        const r = spawnSync("xdotool", ["search", "--onlyvisible", "--pid", String(pid), "--name", "Korvia Viewer$"],
          { env: app.env, encoding: "utf8" });
        return r.stdout.trim() !== "" && r.stdout.trim().split("\n");
      }, "the new launch's window", 30000);
      expect(windows).toHaveLength(1);
      const old = first;
      await waitFor(async () => ended(old), "the first program to end", 30000);
    } finally {
      if (second?.pid && second.exitCode === null) process.kill(-second.pid, "SIGTERM");
      // A program that hung on the way out would keep the driver from closing its session.
      if (first !== undefined && !ended(first)) process.kill(first, "SIGKILL");
      await app.close();
    }
  });
});
