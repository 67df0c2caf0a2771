// Saving in the real program: Ctrl+S writes the edited file in place and the tab reopens it with a
// clean title; a save the disk refuses leaves the document and its unsaved changes as they were;
// drawn markup arrives in the file as annotations; export writes the chosen pages to a new file;
// a signed file is not overwritten without the question.
import { execFileSync, spawnSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, afterEach, beforeAll, describe, expect, it, type TestContext } from "vitest";
import { startApp, waitFor, type RunningApp } from "./harness";
import { signedPdf } from "../../src/writer/testing/fixtures";
import {
  click,
  drag,
  focusDocument,
  namedWindows,
  numberedPages,
  pageText,
  press,
  waitForDocument,
  windowTitle,
  writePdf,
  type Point,
} from "./reading-support";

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

/** Runs `use` while `dir` refuses new files; skips the test where it cannot be locked. */
async function whileLocked(dir: string, ctx: TestContext, use: () => Promise<void>): Promise<void> {
  if (!lockFolder(dir)) {
    unlockFolder(dir);
    ctx.skip();
  }
  try {
    await use();
  } finally {
    unlockFolder(dir);
  }
}

/** After a refused save of the turned doc.pdf: still marked unsaved, the file as it was, and undo
 * still has the rotation to take back. */
async function expectNothingLost(app: RunningApp, file: string, before: Buffer): Promise<void> {
  expect(windowTitle(app)).toBe(`${DOT}doc.pdf${SUFFIX}`);
  expect(readFileSync(file).equals(before)).toBe(true);
  await press(app, "ctrl+z");
  await waitFor(async () => windowTitle(app) === `doc.pdf${SUFFIX}`, "the clean title after undo");
}

/** mutool's view of an object path of a file, on one line. */
const show = (path: string, what: string) => execFileSync("mutool", ["show", path, what], { encoding: "utf8" }).replace(/\s+/g, " ").trim();

/** The first line of each page's text: "Page n" for the numbered test files. */
const pageTitles = (path: string) =>
  execFileSync("pdftotext", ["-layout", path, "-"], { encoding: "utf8" })
    .split("\f")
    .slice(0, -1)
    .map((page) => page.trim().split("\n")[0]!.trim());

/** The GTK save dialog: the second large visible window of the program. */
function saveDialog(app: RunningApp): Promise<string> {
  const env = app.env;
  return waitFor(async () => {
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
}

/** Replaces the name in the open save dialog with `target` and confirms. */
async function answerSaveDialog(app: RunningApp, target: string): Promise<void> {
  const env = app.env;
  const dialog = await saveDialog(app);
  execFileSync("xdotool", ["windowfocus", "--sync", dialog], { env });
  execFileSync("xdotool", ["key", "--window", dialog, "ctrl+a"], { env });
  execFileSync("xdotool", ["type", "--delay", "30", target], { env });
  execFileSync("xdotool", ["key", "Return"], { env });
}

/** A viewport point of page 1 (a US Letter page) given in points from its top-left corner. */
function onPage(app: RunningApp, x: number, y: number): Promise<Point> {
  return app.exec<Point>(
    `const r = document.querySelector('.page-tile[data-page="1"]').getBoundingClientRect();
     const s = r.width / 612;
     return { x: r.left + args[0] * s, y: r.top + args[1] * s };`,
    x,
    y,
  );
}

/** Clicks the first element matching `selector` whose text starts with `text`, once there is one. */
async function clickText(app: RunningApp, selector: string, text: string): Promise<void> {
  await waitFor(
    () =>
      app.exec<boolean>(
        `for (const marked of document.querySelectorAll("[data-e2e-target]")) marked.removeAttribute("data-e2e-target");
         const found = [...document.querySelectorAll(args[0])].find((el) => el.textContent.trim().startsWith(args[1]));
         found?.setAttribute("data-e2e-target", "");
         return !!found;`,
        selector,
        text,
      ),
    `“${text}”`,
  );
  await click(app, "[data-e2e-target]");
}

interface Question {
  readonly title: string;
  readonly message: string;
  readonly choices: readonly string[];
}

/** The open choice dialog, or null. */
function question(app: RunningApp): Promise<Question | null> {
  return app.exec<Question | null>(`
    const dialog = document.querySelector(".choice-dialog");
    return dialog && {
      title: dialog.querySelector(".dialog-title").textContent,
      message: dialog.querySelector(".dialog-message").textContent,
      choices: [...dialog.querySelectorAll(".dialog-buttons button")].map((b) => b.textContent),
    };`);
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
    const target = join(dir, "copy.pdf");
    await answerSaveDialog(app, target);

    await waitFor(async () => windowTitle(app!) === `copy.pdf${SUFFIX}`, "the tab on the new file", 30000);
    expect(rotations(target)).toEqual([90, 0]);
    expect(readFileSync(file).equals(before)).toBe(true);
    expect(await pageText(app, 1, 60000)).toContain("Page 1");
  });

  it("a folder that refuses the file leaves the document with its unsaved changes", async (ctx) => {
    const opened = await openTurned("locked", "doc.pdf", 2);
    app = opened.app;
    const before = readFileSync(opened.file);
    await whileLocked(opened.dir, ctx, async () => {
      await press(app!, "ctrl+s");
      const message = await waitFor(() => toastText(app!), "the failure message", 30000);
      expect(message.length).toBeGreaterThan(0);
      await expectNothingLost(app!, opened.file, before);
    });
  });

  it("a rectangle drawn with the markup tool is saved as a square annotation with an appearance", async () => {
    const dir = join(work, "markup");
    mkdirSync(dir);
    const file = join(dir, "marked.pdf");
    await writePdf(file, numberedPages(1));
    app = await startApp({ args: [file], cwd: work });
    await waitForDocument(app);
    await press(app, "ctrl+shift+a");
    await click(app, '.markup-bar [aria-label="Rectangle"]');
    // From (300, 420) to (420, 480) points from the page's top-left corner.
    const from = await onPage(app, 300, 420);
    const to = await onPage(app, 420, 480);
    const path = Array.from({ length: 6 }, (_, i) => ({ x: from.x + ((to.x - from.x) * (i + 1)) / 6, y: from.y + ((to.y - from.y) * (i + 1)) / 6 }));
    await drag(app, from, path);
    await waitFor(async () => windowTitle(app!) === `${DOT}marked.pdf${SUFFIX}`, "the unsaved mark");

    await press(app, "ctrl+s");
    await waitFor(async () => windowTitle(app!) === `marked.pdf${SUFFIX}`, "the clean title after saving", 30000);
    const check = spawnSync("qpdf", ["--check", file], { encoding: "utf8" });
    expect(check.stdout).toContain("No syntax or stream encoding errors found");
    expect(check.status).toBe(0);
    expect(show(file, "pages/1/Annots/1/Subtype")).toBe("/Square");
    // In PDF space (y up) the box spans 300..420 across and 792-480..792-420 up, grown by the stroke.
    const rect = show(file, "pages/1/Annots/1/Rect").replace(/[[\]]/g, "").trim().split(" ").map(Number);
    expect(rect[0]).toBeGreaterThan(290);
    expect(rect[0]).toBeLessThan(302);
    expect(rect[1]).toBeGreaterThan(302);
    expect(rect[1]).toBeLessThan(314);
    expect(rect[2]).toBeGreaterThan(418);
    expect(rect[2]).toBeLessThan(430);
    expect(rect[3]).toBeGreaterThan(370);
    expect(rect[3]).toBeLessThan(382);
    // The normal appearance is a form XObject that strokes the rectangle.
    const appearance = show(file, "pages/1/Annots/1/AP/N");
    expect(appearance).toMatch(/\/Subtype \/Form/);
    expect(appearance).toMatch(/ RG .* m .* l .* l .* l h S Q/);
    // The reopened document shows the square as the file's own annotation.
    await waitFor(() => app!.exec<boolean>(`return document.querySelectorAll(".markup-hit[data-file-ref]").length === 1;`), "the saved square read back", 30000);
  });

  it("Export pages as PDF writes the current page to a new file and leaves the document as it was", async () => {
    const dir = join(work, "export");
    mkdirSync(dir);
    const file = join(dir, "report.PDF");
    await writePdf(file, numberedPages(3));
    const before = readFileSync(file);
    app = await startApp({ args: [file], cwd: work });
    await waitForDocument(app);
    await click(app, '[aria-label="More"]');
    await clickText(app, ".menu-item", "Pages");
    await clickText(app, ".menu-item", "Export pages as PDF");
    const target = join(dir, "two.pdf");
    await answerSaveDialog(app, target);
    expect(await waitFor(() => toastText(app!), "the export message", 30000)).toBe("Exported to \u201Ctwo.pdf\u201D.");
    expect(pageTitles(target)).toEqual(["Page 1"]);
    expect(spawnSync("qpdf", ["--check", target]).status).toBe(0);
    expect(readFileSync(file).equals(before)).toBe(true);
    expect(windowTitle(app)).toBe(`report.PDF${SUFFIX}`);
  });

  it("a signed file is saved only after the question: Cancel keeps everything, “Save as copy…” leaves the original alone", async () => {
    const dir = join(work, "signed");
    mkdirSync(dir);
    const file = join(dir, "signed.pdf");
    writeFileSync(file, signedPdf());
    const before = readFileSync(file);
    app = await startApp({ args: [file], cwd: work });
    await waitForDocument(app);
    await focusDocument(app);
    await press(app, "ctrl+r");
    await waitFor(async () => windowTitle(app!) === `${DOT}signed.pdf${SUFFIX}`, "the unsaved mark");

    await press(app, "ctrl+s");
    expect(await waitFor(() => question(app!), "the signed-document question", 30000)).toEqual({
      title: "This document is digitally signed",
      message: "Saving your changes into this file will invalidate 2 signatures. Save them as a copy to keep the signed original intact.",
      choices: ["Cancel", "Save anyway", "Save as copy\u2026"],
    });
    // Escape dismisses the question, which counts as Cancel.
    await press(app, "Escape");
    await waitFor(async () => (await question(app!)) === null, "the question to close");
    expect(readFileSync(file).equals(before)).toBe(true);
    expect(windowTitle(app)).toBe(`${DOT}signed.pdf${SUFFIX}`);

    await press(app, "ctrl+s");
    await waitFor(() => question(app!), "the question again", 30000);
    // Return answers the focused primary choice, "Save as copy…".
    await waitFor(() => app!.exec<boolean>(`return document.activeElement?.textContent === "Save as copy\u2026";`), "the primary choice focused");
    await press(app, "Return");
    const copy = join(dir, "signed (edited).pdf");
    await answerSaveDialog(app, copy);
    await waitFor(async () => windowTitle(app!) === `signed (edited).pdf${SUFFIX}`, "the tab on the copy", 30000);
    expect(rotations(copy)).toEqual([90]);
    expect(readFileSync(file).equals(before)).toBe(true);
  });
});

/** The program's process on the app's own display (each app has an X server of its own). */
function programPid(app: RunningApp): number {
  const display = `DISPLAY=${app.env.DISPLAY}`;
  const found = readdirSync("/proc")
    .filter((name) => /^\d+$/.test(name))
    .filter((pid) => {
      try {
        const argv0 = readFileSync(`/proc/${pid}/cmdline`, "latin1").split("\0")[0] ?? "";
        return argv0.endsWith("korvia-viewer") && readFileSync(`/proc/${pid}/environ`, "latin1").split("\0").includes(display);
      } catch {
        return false;
      }
    });
  if (found.length !== 1) throw new Error(`expected one program process on ${app.env.DISPLAY}, found ${found.length}`);
  return Number(found[0]);
}

/** Waits until the window has left the X server and the program has ended. */
async function waitForProgramEnd(app: RunningApp, pid: number): Promise<void> {
  await waitFor(async () => namedWindows(app).length === 0, "the window to be destroyed", 30000);
  await waitFor(async () => !existsSync(`/proc/${pid}`) || readFileSync(`/proc/${pid}/stat`, "latin1").includes(") Z "), "the program to end", 30000);
}

/** Clicks the title bar's own Close button, as a user closes the frameless window. */
const clickClose = (app: RunningApp) => click(app, '.caption-buttons [aria-label="Close"]');

describe("closing the window", () => {
  let app: RunningApp | undefined;

  afterEach(async () => {
    await app?.close();
    app = undefined;
  });

  it("with clean tabs closes at once and the last position is stored", async () => {
    const dir = join(work, "close-clean");
    mkdirSync(dir);
    const file = join(dir, "long.pdf");
    await writePdf(file, numberedPages(8));
    app = await startApp({ args: [file], cwd: work });
    await waitForDocument(app);
    const pid = programPid(app);
    // Scrolled to the last page and closed (as the Close button asks the host) well within the
    // time a position waits before it is stored on its own: only the close can have stored it.
    await app
      .exec(
        `const view = document.querySelector('[aria-label="Document"]');
         view.scrollTop = view.scrollHeight;
         while (document.querySelector('[aria-label="Page number"]').value !== "8") {
           await new Promise((r) => requestAnimationFrame(r));
         }
         await fetch("ipc://localhost/window_close", { method: "POST", headers: { "content-type": "application/json" }, body: "{}" });`,
      )
      .catch(() => {
        // The window may go before the answer comes back.
      });
    await waitForProgramEnd(app, pid);

    const stored = JSON.parse(readFileSync(join(app.env.XDG_CONFIG_HOME, "app.korvia.Viewer", "positions.json"), "utf8")) as {
      entries: Record<string, { page: number }>;
    };
    expect(Object.values(stored.entries).map((p) => p.page)).toEqual([8]);
  });

  it("with an unsaved tab asks first; Cancel keeps the window, “Don’t save” closes it and leaves the file as it was", async () => {
    const opened = await openTurned("close-discard", "doc.pdf", 2);
    app = opened.app;
    const before = readFileSync(opened.file);
    const pid = programPid(app);
    await clickClose(app);
    expect(await waitFor(() => question(app!), "the unsaved-changes question", 30000)).toEqual({
      title: "Save changes to \u201Cdoc.pdf\u201D?",
      message: "Your page changes will be lost if you don\u2019t save them.",
      choices: ["Don\u2019t save", "Cancel", "Save"],
    });
    await clickText(app, ".dialog-buttons button", "Cancel");
    await waitFor(async () => (await question(app!)) === null, "the question to close");
    expect(windowTitle(app)).toBe(`${DOT}doc.pdf${SUFFIX}`);

    await clickClose(app);
    await waitFor(() => question(app!), "the question again", 30000);
    await clickText(app, ".dialog-buttons button", "Don\u2019t save");
    await waitForProgramEnd(app, pid);
    expect(readFileSync(opened.file).equals(before)).toBe(true);
  });

  it("“Save” in the question writes the file and then closes the window", async () => {
    const opened = await openTurned("close-save", "doc.pdf", 2);
    app = opened.app;
    const pid = programPid(app);
    await clickClose(app);
    await waitFor(() => question(app!), "the unsaved-changes question", 30000);
    await clickText(app, ".dialog-buttons button", "Save");
    await waitForProgramEnd(app, pid);
    expect(rotations(opened.file)).toEqual([90, 0]);
    const check = spawnSync("qpdf", ["--check", opened.file], { encoding: "utf8" });
    expect(check.stdout).toContain("No syntax or stream encoding errors found");
    expect(readdirSync(opened.dir)).toEqual(["doc.pdf"]);
  });

  it("“Save” that fails keeps the window, shows why and loses nothing", async (ctx) => {
    const opened = await openTurned("close-locked", "doc.pdf", 2);
    app = opened.app;
    const before = readFileSync(opened.file);
    await whileLocked(opened.dir, ctx, async () => {
      await clickClose(app!);
      await waitFor(() => question(app!), "the unsaved-changes question", 30000);
      await clickText(app!, ".dialog-buttons button", "Save");
      const message = await waitFor(() => toastText(app!), "the failure message", 30000);
      expect(message.length).toBeGreaterThan(0);
      // The refused close is over once a new close request can ask again.
      await clickClose(app!);
      await waitFor(() => question(app!), "the question after the failed save", 30000);
      await clickText(app!, ".dialog-buttons button", "Cancel");
      await waitFor(async () => (await question(app!)) === null, "the question to close");
      await focusDocument(app!);
      await expectNothingLost(app!, opened.file, before);
    });
  });
});
