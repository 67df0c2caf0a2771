// Saving in the real program: Ctrl+S writes the edited file in place and the tab reopens it with a
// clean title; a save the disk refuses leaves the document and its unsaved changes as they were.
import { execFileSync, spawnSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import { startApp, waitFor, type RunningApp } from "./harness";
import { focusDocument, numberedPages, pageText, press, waitForDocument, windowTitle, writePdf } from "./reading-support";

const SUFFIX = " \u2014 Korvia Viewer";
const DOT = "\u25CF ";

let work: string;

beforeAll(() => {
  work = mkdtempSync(join(tmpdir(), "korvia-e2e-save-"));
});

afterAll(() => {
  if (work) rmSync(work, { recursive: true, force: true });
});

const rotations = (path: string) => [...execFileSync("pdfinfo", ["-f", "1", "-l", "99", path], { encoding: "utf8" }).matchAll(/rot:\s+(\d+)/g)].map((m) => Number(m[1]));

function toastText(app: RunningApp): Promise<string | null> {
  return app.exec<string | null>(`return document.querySelector(".toast .toast-message")?.textContent ?? null;`);
}

/** Makes a folder refuse new files, also to root (through the immutable attribute). */
function lockFolder(dir: string): boolean {
  execFileSync("chmod", ["555", dir]);
  if (process.getuid?.() !== 0) return true;
  return spawnSync("chattr", ["+i", dir]).status === 0;
}

function unlockFolder(dir: string): void {
  if (process.getuid?.() === 0) spawnSync("chattr", ["-i", dir]);
  execFileSync("chmod", ["755", dir]);
}

/** Opens a new `pages`-page file `name` in its own folder and turns page 1: the tab has unsaved changes. */
async function openTurned(folder: string, name: string, pages: number): Promise<{ app: RunningApp; dir: string; file: string }> {
  const dir = join(work, folder);
  mkdirSync(dir);
  const file = join(dir, name);
  await writePdf(file, numberedPages(pages));
  const app = await startApp({ args: [file], cwd: work });
  await waitForDocument(app);
  await focusDocument(app);
  await press(app, "ctrl+r");
  await waitFor(async () => windowTitle(app) === `${DOT}${name}${SUFFIX}`, "the unsaved mark");
  return { app, dir, file };
}

describe("saving", () => {
  let app: RunningApp | undefined;

  afterEach(async () => {
    await app?.close();
    app = undefined;
  });

  it("Ctrl+S writes the rotation into the file, which reopens with a clean title", async () => {
    const opened = await openTurned("ok", "doc.pdf", 3);
    app = opened.app;
    const { dir, file } = opened;

    await press(app, "ctrl+s");
    await waitFor(async () => windowTitle(app!) === `doc.pdf${SUFFIX}`, "the clean title after saving", 30000);
    expect(rotations(file)).toEqual([90, 0, 0]);
    expect(spawnSync("qpdf", ["--check", file]).status).toBe(0);
    expect(readFileSync(file).subarray(0, 8).toString("latin1")).toBe("%PDF-1.7");
    // Nothing but the file itself is left in the folder.
    expect(readdirSync(dir)).toEqual(["doc.pdf"]);
    // The reopened document reads from the new file.
    expect(await pageText(app, 1, 60000)).toContain("Page 1");
  });

  it("Save As through the save dialog writes a new file and the tab moves to it", async () => {
    const opened = await openTurned("as", "orig.pdf", 2);
    app = opened.app;
    const { dir, file } = opened;
    const before = readFileSync(file);

    await press(app, "ctrl+shift+s");
    // The chooser opens with the file's name selected in its name field: replace it with a path.
    const env = app.env;
    // The chooser is a second visible top-level window of the program (its title is the program's name).
    const dialog = await waitFor(async () => {
      const r = spawnSync("xdotool", ["search", "--onlyvisible", "--name", "^korvia-viewer$"], { env, encoding: "utf8" });
      const ids = r.stdout.trim().split("\n").filter(Boolean);
      return (
        ids.find((id) => {
          const geometry = execFileSync("xdotool", ["getwindowgeometry", id], { env, encoding: "utf8" });
          const [w, h] = (/Geometry: (\d+)x(\d+)/.exec(geometry) ?? []).slice(1).map(Number);
          return w > 300 && h > 200;
        }) ?? false
      );
    }, "the save dialog", 30000);
    execFileSync("xdotool", ["windowfocus", "--sync", dialog], { env });
    execFileSync("xdotool", ["key", "--window", dialog, "ctrl+a"], { env });
    const target = join(dir, "copy.pdf");
    execFileSync("xdotool", ["type", "--delay", "30", target], { env });
    execFileSync("xdotool", ["key", "Return"], { env });

    await waitFor(async () => windowTitle(app!) === `copy.pdf${SUFFIX}`, "the tab on the new file", 30000);
    expect(rotations(target)).toEqual([90, 0]);
    expect(readFileSync(file).equals(before)).toBe(true);
    expect(await pageText(app, 1, 60000)).toContain("Page 1");
  });

  it("a folder that refuses the file leaves the document with its unsaved changes", async (ctx) => {
    const opened = await openTurned("locked", "doc.pdf", 2);
    app = opened.app;
    const { dir, file } = opened;
    const before = readFileSync(file);
    if (!lockFolder(dir)) {
      unlockFolder(dir);
      ctx.skip();
    }
    try {
      await press(app, "ctrl+s");
      const message = await waitFor(() => toastText(app!), "the failure message", 30000);
      expect(message.length).toBeGreaterThan(0);
      expect(windowTitle(app)).toBe(`${DOT}doc.pdf${SUFFIX}`);
      expect(readFileSync(file).equals(before)).toBe(true);
      // Undo still has the rotation to take back.
      await press(app, "ctrl+z");
      await waitFor(async () => windowTitle(app!) === `doc.pdf${SUFFIX}`, "the clean title after undo");
    } finally {
      unlockFolder(dir);
    }
  });
});
