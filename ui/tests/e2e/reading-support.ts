// Shared by the reading and find end-to-end tests: PDFs made at test time, and probes of the real
// window's DOM through the harness.
import { execFileSync } from "node:child_process";
import { writeFileSync } from "node:fs";
import { PDFDocument, StandardFonts, rgb } from "pdf-lib";
import { waitFor, type RunningApp } from "./harness";

export interface PageContent {
  /** Lines drawn from the top of the page; the first one is large and identifies the page. */
  readonly lines: readonly string[];
  readonly size?: readonly [number, number];
}

/** Writes a PDF whose pages show the given lines in Helvetica, with a dark bar so pixels show. */
export async function writePdf(path: string, pages: readonly PageContent[]): Promise<void> {
  const pdf = await PDFDocument.create();
  const font = await pdf.embedFont(StandardFonts.Helvetica);
  for (const spec of pages) {
    const [width, height] = spec.size ?? [612, 792];
    const page = pdf.addPage([width, height]);
    page.drawRectangle({ x: 40, y: height - 60, width: width - 80, height: 12, color: rgb(0.1, 0.2, 0.6) });
    spec.lines.forEach((line, index) => {
      page.drawText(line, { x: 60, y: height - 110 - index * 40, size: index === 0 ? 28 : 16, font });
    });
  }
  writeFileSync(path, await pdf.save({ useObjectStreams: false }));
}

/** Pages titled "Page 1" … "Page n", each with a word of its own. */
export function numberedPages(count: number, size?: readonly [number, number]): PageContent[] {
  return Array.from({ length: count }, (_, i) => ({
    lines: [`Page ${i + 1}`, `marker-${i + 1}`],
    ...(size === undefined ? {} : { size }),
  }));
}

/** Encrypts `input` into `output` with AES-256 (user and owner passwords). */
export function encryptPdf(input: string, output: string, user: string, owner: string): void {
  execFileSync("qpdf", ["--encrypt", user, owner, "256", "--", input, output]);
}

export interface TabView {
  readonly title: string;
  readonly active: boolean;
}

/** The tab strip's tabs (empty while fewer than two tabs are open). */
export function tabsOf(app: RunningApp): Promise<TabView[]> {
  return app.exec<TabView[]>(`
    return Array.from(document.querySelectorAll('[role="tab"]')).map((tab) => ({
      title: tab.querySelector(".tab-title")?.textContent ?? "",
      active: tab.getAttribute("aria-selected") === "true",
    }));`);
}

/** The text overlay of page `page` of the page view, once that page's text is in it. */
export function pageText(app: RunningApp, page: number, timeoutMs = 20000): Promise<string> {
  return waitFor(
    () =>
      app.exec<string | false>(
        `const tile = document.querySelector('.page-tile[data-page="' + args[0] + '"] .page-text');
         const text = tile ? tile.textContent.replace(/\\s+/g, " ").trim() : "";
         return text !== "" && text;`,
        page,
      ),
    `the text of page ${page}`,
    timeoutMs,
  );
}

/**
 * Waits until the page view's canvas of `page` shows the fixture's dark blue bar: answers the
 * shares of sampled pixels that have ink and that are that blue.
 */
export function waitForPaintedPage(
  app: RunningApp,
  page: number,
  timeoutMs = 30000,
): Promise<{ inked: number; blue: number; width: number; height: number }> {
  return waitFor(
    () =>
      app.exec<{ inked: number; blue: number; width: number; height: number } | false>(
        `const canvas = document.querySelector('.page-tile[data-page="' + args[0] + '"] canvas');
         if (!canvas || canvas.width === 0 || canvas.height === 0) return false;
         const context = canvas.getContext("2d");
         const { data } = context.getImageData(0, 0, canvas.width, canvas.height);
         let inked = 0;
         let blue = 0;
         let samples = 0;
         for (let i = 0; i < data.length; i += 4 * 3) {
           samples++;
           const [r, g, b, a] = [data[i], data[i + 1], data[i + 2], data[i + 3]];
           if (a > 0 && (r < 200 || g < 200 || b < 200)) inked++;
           if (a > 200 && r < 60 && g < 80 && b > 110 && b < 190) blue++;
         }
         // The fixture's bar covers about 1.3 % of a letter page; half of that means it is drawn.
         return blue / samples > 0.006 &&
           { inked: inked / samples, blue: blue / samples, width: canvas.width, height: canvas.height };`,
        page,
      ),
    `page ${page} to be painted`,
    timeoutMs,
  );
}

/** Waits until the active tab is ready: its page view exists and shows page tiles. */
export function waitForDocument(app: RunningApp, timeoutMs = 30000): Promise<number> {
  return waitFor(
    () =>
      app.exec<number | false>(
        `const view = document.querySelector('[aria-label="Document"]');
         const tiles = view ? view.querySelectorAll(".page-tile").length : 0;
         return tiles > 0 && tiles;`,
      ),
    "a document in the page view",
    timeoutMs,
  );
}

/**
 * The native title of the app's top-level window, read from the X server: the host sets it on the
 * GTK window, and the page's own document.title does not follow it. The whole tree is searched
 * and the window told by its WM_CLASS, so a window manager's frame around it changes nothing;
 * GDK's 1 x 1 client leader, which carries the program's name, is left out.
 */
export function windowTitle(app: RunningApp): string {
  const ours = namedWindows(app);
  if (ours.length !== 1) throw new Error(`expected one named Korvia Viewer window, found: ${JSON.stringify(ours)}`);
  return ours[0];
}

/** The titles of the program's named windows on the X server (see `windowTitle`). */
export function namedWindows(app: RunningApp): string[] {
  const tree = windowTree(app);
  return [...tree.matchAll(/^\s+0x[0-9a-f]+ "([^"]*)": \(("[^"]*") ("[^"]*")\)\s+(\d+)x(\d+)/gm)]
    // Windows named after the program itself (GDK's leader, a closed dialog's leftovers) carry no title.
    .filter((m) => /korvia/i.test(m[2] + m[3]) && m[1] !== "korvia-viewer" && Number(m[4]) > 1 && Number(m[5]) > 1)
    .map((m) => m[1]);
}

/**
 * The X server's window tree. xwininfo walks it one query at a time and fails when a window it
 * listed is gone before it asks about it (a dialog closing meanwhile): it is asked again then.
 */
function windowTree(app: RunningApp): string {
  for (let attempt = 1; ; attempt++) {
    try {
      return execFileSync("xwininfo", ["-root", "-tree"], { env: app.env, stdio: "pipe" }).toString();
    } catch (err) {
      if (attempt === 5) throw err;
    }
  }
}

/** Focuses the page view so shortcuts start from the document, as after a click on it. */
export async function focusDocument(app: RunningApp): Promise<void> {
  await app.exec(`document.querySelector('[aria-label="Document"]')?.focus();`);
}

// Input goes through the X server (XTEST, by xdotool), so the page gets the same key and pointer
// events a user's would: WebKitGTK 6's automation cannot synthesise input for WebDriver actions.

function xdotool(app: RunningApp, args: string[]): void {
  execFileSync("xdotool", args, { env: app.env });
}

export interface Point {
  readonly x: number;
  readonly y: number;
}

/** Where the page's viewport origin lies on the X screen, once the window is shown. */
async function viewportOrigin(app: RunningApp): Promise<Point> {
  await waitFor(
    () => app.exec<boolean>(`return document.visibilityState === "visible";`),
    "the window to be shown",
    20000,
  );
  await app.exec(`
    window.__korviaPointer = null;
    window.addEventListener("pointermove", (e) => { window.__korviaPointer = { x: e.clientX, y: e.clientY }; },
      { capture: true, once: true });`);
  let step = 0;
  const probe = { x: 200, y: 200 };
  const seen = await waitFor(async () => {
    // Wiggle until the page sees a move: the window may only now be getting mapped.
    step = 1 - step;
    xdotool(app, ["mousemove", String(probe.x + step), String(probe.y + step)]);
    const at = await app.exec<Point | null>(`return window.__korviaPointer;`);
    return at && { x: at.x - step, y: at.y - step };
  }, "the pointer to reach the window");
  return { x: probe.x - seen.x, y: probe.y - seen.y };
}

const origins = new WeakMap<RunningApp, Point>();

async function toScreen(app: RunningApp, point: Point): Promise<[string, string]> {
  let origin = origins.get(app);
  if (!origin) {
    origin = await viewportOrigin(app);
    origins.set(app, origin);
  }
  return [String(Math.round(origin.x + point.x)), String(Math.round(origin.y + point.y))];
}

/** Presses a key chord in xdotool's names ("ctrl+r", "shift+F3", "Return") with the pointer inside. */
export async function press(app: RunningApp, chord: string): Promise<void> {
  await toScreen(app, { x: 0, y: 0 });
  xdotool(app, ["key", chord]);
}

/** Types text into whatever has the focus. */
export async function typeText(app: RunningApp, text: string): Promise<void> {
  await toScreen(app, { x: 0, y: 0 });
  xdotool(app, ["type", "--delay", "30", text]);
}

/** The centre of the first element matching `selector`, in viewport pixels, once it has a size. */
export function centreOf(app: RunningApp, selector: string): Promise<Point> {
  return waitFor(
    () =>
      app.exec<Point | false>(
        `const el = document.querySelector(args[0]);
         if (!el) return false;
         const r = el.getBoundingClientRect();
         return r.width > 0 && r.height > 0 && { x: r.left + r.width / 2, y: r.top + r.height / 2 };`,
        selector,
      ),
    selector,
  );
}

/** Clicks the middle of the first element matching `selector` with the left button. */
export async function click(app: RunningApp, selector: string): Promise<void> {
  const [x, y] = await toScreen(app, await centreOf(app, selector));
  xdotool(app, ["mousemove", "--sync", x, y, "click", "1"]);
}

/**
 * Presses the left button at `from`, moves through `path` with a pause after each step so the
 * page sees every move on its own frame, and releases at the last point unless `release` is false.
 */
export async function drag(
  app: RunningApp,
  from: Point,
  path: readonly Point[],
  options: { release?: boolean } = {},
): Promise<void> {
  const args = ["mousemove", "--sync", ...(await toScreen(app, from)), "mousedown", "1"];
  for (const point of path) args.push("sleep", "0.1", "mousemove", ...(await toScreen(app, point)));
  args.push("sleep", "0.2");
  if (options.release !== false) args.push("mouseup", "1");
  xdotool(app, args);
}

/** Releases the left button wherever the pointer is. */
export function releaseButton(app: RunningApp): void {
  xdotool(app, ["mouseup", "1"]);
}

const THUMBNAILS = '[aria-label="Pages"] [role="option"]';

/** Ctrl+Alt+S from the page view, then waits until the sidebar lists `count` thumbnails. */
export async function showThumbnails(app: RunningApp, count: number): Promise<void> {
  await focusDocument(app);
  await press(app, "ctrl+alt+s");
  await waitFor(
    () => app.exec<boolean>(`return document.querySelectorAll(args[0]).length === args[1];`, THUMBNAILS, count),
    `${count} thumbnails`,
  );
}

/** The page ids of the sidebar's thumbnails, in page order. */
export function thumbnailIds(app: RunningApp): Promise<string[]> {
  return app.exec<string[]>(
    `return Array.from(document.querySelectorAll(args[0]))
       .sort((a, b) => Number(a.dataset.page) - Number(b.dataset.page))
       .map((el) => el.dataset.pageId);`,
    THUMBNAILS,
  );
}
