// Reading in the real program: opening from the command line and from a later launch, passwords,
// missing files, the unsaved mark in the window title, reading positions across restarts and
// reordering pages by dragging thumbnails.
import { existsSync, mkdtempSync, readFileSync, rmSync, unlinkSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { callHost, startApp, waitFor, type RunningApp } from "./harness";
import {
  click,
  drag,
  encryptPdf,
  focusDocument,
  numberedPages,
  pageText,
  press,
  releaseButton,
  showThumbnails,
  tabsOf,
  thumbnailIds,
  typeText,
  waitForDocument,
  waitForPaintedPage,
  windowTitle,
  writePdf,
} from "./reading-support";

const DASH_NAME = " \u2014 Korvia Viewer";
const DOT = "\u25CF ";

let work: string;

beforeAll(() => {
  work = mkdtempSync(join(tmpdir(), "korvia-e2e-reading-"));
});

afterAll(() => {
  if (work) rmSync(work, { recursive: true, force: true });
});

function visibleText(app: RunningApp, selector: string): Promise<string | null> {
  return app.exec<string | null>(
    `const el = document.querySelector(args[0]);
     return el ? el.textContent.replace(/\\s+/g, " ").trim() : null;`,
    selector,
  );
}

/** The names in the empty page's recent list, or null while the empty page is not shown. */
function recentNames(app: RunningApp): Promise<string[] | null> {
  return app.exec<string[] | null>(
    `if (!document.querySelector(".empty-state")) return null;
     return Array.from(document.querySelectorAll(".recent-entry .recent-name")).map((el) => el.textContent);`,
  );
}

describe("opening files", () => {
  let app: RunningApp;
  let first: string;
  let second: string;

  beforeAll(async () => {
    first = join(work, "first.pdf");
    second = join(work, "second.pdf");
    await writePdf(first, numberedPages(3));
    await writePdf(second, [{ lines: ["Second file", "only page"] }, { lines: ["Second file", "page two"] }]);
  });

  // Every test starts the program with the first file and opens what else it needs.
  beforeEach(async () => {
    app = await startApp({ args: [first], cwd: work });
  });

  afterEach(async () => {
    await app?.close();
  });

  /** Launches `path` again and waits until its tab is the active one of `count` tabs. */
  async function launchAndActivate(path: string, count: number): Promise<void> {
    const launch = await app.launchSecond([path], work);
    expect(launch.code).toBe(0);
    const name = path.split("/").pop();
    await waitFor(async () => {
      const tabs = await tabsOf(app);
      return tabs.length === count && tabs.some((t) => t.active && t.title === name);
    }, `${name} to be the active tab`);
  }

  it("draws the first page of a file named on the command line", async () => {
    await waitForDocument(app);
    const painted = await waitForPaintedPage(app, 1);
    // Besides the bar, the page's text is ink too; most of the page stays white.
    expect(painted.inked).toBeGreaterThan(painted.blue * 1.1);
    expect(painted.inked).toBeLessThan(0.2);
    expect(painted.width).toBeGreaterThan(300);
    expect(await pageText(app, 1)).toContain("Page 1");
    expect(await visibleText(app, ".title-bar .title-text")).toBe("first.pdf");
    await waitFor(async () => windowTitle(app) === `first.pdf${DASH_NAME}`, "the window title");
    // One tab shows no tab strip.
    expect(await tabsOf(app)).toEqual([]);
  });

  it("opens a file from a later launch in a second tab and makes it active", async () => {
    const launch = await app.launchSecond([second], work);
    expect(launch.code).toBe(0);
    const tabs = await waitFor(async () => {
      const list = await tabsOf(app);
      return list.length === 2 && list;
    }, "a second tab");
    expect(tabs).toEqual([
      { title: "first.pdf", active: false },
      { title: "second.pdf", active: true },
    ]);
    await waitFor(async () => (await pageText(app, 1)).includes("Second file"), "the second file's text");
    await waitForPaintedPage(app, 1);
    expect(windowTitle(app)).toBe(`second.pdf${DASH_NAME}`);
  });

  it("activates the open tab when the same file is launched again", async () => {
    await waitForDocument(app);
    expect(await pageText(app, 1)).toContain("Page 1");
    await launchAndActivate(second, 2);
    await waitFor(async () => (await pageText(app, 1)).includes("Second file"), "the second file's text");
    await launchAndActivate(first, 2);
    expect((await tabsOf(app)).map((t) => t.title)).toEqual(["first.pdf", "second.pdf"]);
    expect(await pageText(app, 1)).toContain("Page 1");
  });

  it("marks the window title while a rotation is unsaved and clears it on undo", async () => {
    await waitForDocument(app);
    await waitFor(async () => windowTitle(app) === `first.pdf${DASH_NAME}`, "the window title");
    // A reload would drop this mark.
    await app.exec(`window.__korviaSamePage = true;`);
    const size = () =>
      app.exec<{ w: number; h: number }>(
        `const tile = document.querySelector('.page-tile[data-page="1"]');
         return { w: tile.offsetWidth, h: tile.offsetHeight };`,
      );
    const upright = await size();
    expect(upright.h).toBeGreaterThan(upright.w);
    await focusDocument(app);

    await press(app, "ctrl+r");
    await waitFor(async () => windowTitle(app) === `${DOT}first.pdf${DASH_NAME}`, "the unsaved mark");
    const turned = await waitFor(async () => {
      const s = await size();
      return s.w > s.h && s;
    }, "page 1 to turn sideways");
    expect(turned.w).toBeGreaterThan(upright.w);
    expect(await app.exec<boolean>(`return !!document.querySelector('.title-bar [aria-label="Unsaved changes"]');`)).toBe(
      true,
    );
    // The UI is still the same page: Ctrl+R must not have reloaded it.
    expect(await app.exec<boolean>(`return window.__korviaSamePage === true;`)).toBe(true);

    await press(app, "ctrl+z");
    await waitFor(async () => windowTitle(app) === `first.pdf${DASH_NAME}`, "the clean title after undo");
    const back = await waitFor(async () => {
      const s = await size();
      return s.h > s.w && s;
    }, "page 1 upright again");
    expect(back).toEqual(upright);
  });
});

describe("password-protected files", () => {
  let app: RunningApp;

  beforeAll(async () => {
    const plain = join(work, "plain-secret.pdf");
    await writePdf(plain, [{ lines: ["Secret contents", "behind a password"] }]);
    encryptPdf(plain, join(work, "locked.pdf"), "user-pw", "owner-pw");
    app = await startApp({ args: [join(work, "locked.pdf")], cwd: work });
  });

  afterAll(async () => {
    await app?.close();
  });

  it("asks for the password, refuses a wrong one and opens with the right one", async () => {
    await waitFor(() => visibleText(app, ".password-card h2"), "the password card", 30000);
    expect(await visibleText(app, ".password-card p")).toBe("locked.pdf is protected. Enter its password to open it.");
    const focused = () =>
      app.exec<string | null>(`return document.activeElement && document.activeElement.getAttribute("placeholder");`);
    await waitFor(async () => (await focused()) === "Password", "the password field to take the focus");
    expect(await app.exec<boolean>(`return document.querySelector('.password-card button[type="submit"]').disabled;`)).toBe(
      true,
    );

    await typeText(app, "not-it");
    await press(app, "Return");
    await waitFor(
      async () => (await visibleText(app, ".password-card .card-error")) === "Incorrect password. Try again.",
      "the wrong-password message",
      30000,
    );
    // The rejected text is selected, so typing replaces it.
    const selection = await waitFor(
      () =>
        app.exec<{ start: number; end: number; length: number } | false>(
          `const field = document.querySelector('.password-card input');
           return document.activeElement === field && field.selectionEnd > 0 &&
             { start: field.selectionStart, end: field.selectionEnd, length: field.value.length };`,
        ),
      "the rejected password to be selected",
    );
    expect(selection).toEqual({ start: 0, end: 6, length: 6 });
    expect(windowTitle(app)).toBe(`locked.pdf${DASH_NAME}`);

    await typeText(app, "user-pw");
    await press(app, "Return");
    await waitForDocument(app);
    expect(await pageText(app, 1)).toContain("Secret contents");
    await waitForPaintedPage(app, 1);
    expect(await app.exec<boolean>(`return !!document.querySelector(".password-card");`)).toBe(false);
  });
});

describe("a later launch while the program is still starting", () => {
  let app: RunningApp;

  beforeAll(async () => {
    await writePdf(join(work, "early.pdf"), numberedPages(1));
    // The window starts on a blank page: no UI layer has taken the launch files or listens.
    app = await startApp({ cwd: work, env: { KORVIA_AUTOMATION_HOLD_UI: "1" } });
  });

  afterAll(async () => {
    await app?.close();
  });

  it("keeps the file for the UI, which opens it once it starts", async () => {
    const launch = await app.launchSecond([join(work, "early.pdf")], work);
    expect(launch.code).toBe(0);
    // An event now would reach no listener and the file would be lost; it must wait in the
    // pending list for the UI.
    await app.exec(`setTimeout(() => location.replace("korvia://localhost/index.html"), 0);`);
    await waitFor(
      async () => (await visibleText(app, ".title-bar .title-text").catch(() => null)) === "early.pdf",
      "early.pdf to open",
      30000,
    );
    await waitForDocument(app);
  });
});

describe("the recent list", () => {
  let app: RunningApp;
  let keep: string;
  let vanishing: string;

  beforeAll(async () => {
    keep = join(work, "kept.pdf");
    vanishing = join(work, "vanishing.pdf");
    await writePdf(keep, numberedPages(1));
    await writePdf(vanishing, numberedPages(1));
    app = await startApp({ args: [keep], cwd: work });
  });

  afterAll(async () => {
    await app?.close();
  });

  const titleIs = (name: string) => async () => (await visibleText(app, ".title-bar .title-text")) === name;

  it("shows the error card for a recent file that was deleted and drops it from the list", async () => {
    const path = vanishing;
    await waitFor(titleIs("kept.pdf"), "kept.pdf to open", 30000);
    await waitForDocument(app);
    await app.launchSecond([path], work);
    await waitFor(titleIs("vanishing.pdf"), "vanishing.pdf to open");
    await waitForDocument(app);
    const recentPaths = async () =>
      ((await callHost(app, "recent_list")).json as { path: string }[]).map((entry) => entry.path);
    expect(await recentPaths()).toEqual([path, keep]);

    // Close both tabs: the empty page lists the recent files.
    await focusDocument(app);
    await press(app, "ctrl+w");
    await press(app, "ctrl+w");
    expect(await waitFor(() => recentNames(app), "the empty page's recent list")).toEqual(["vanishing.pdf", "kept.pdf"]);
    unlinkSync(path);

    await click(app, `.recent-open[title="${path}"]`);
    const heading = await waitFor(() => visibleText(app, ".error-card h2"), "the error card");
    expect(heading).toBe("Couldn\u2019t open vanishing.pdf");
    const message = await visibleText(app, ".error-card .card-message");
    expect(message).toMatch(/No such file or directory/);
    await waitFor(async () => !(await recentPaths()).includes(path), "the path to leave the recent list");
    expect(await recentPaths()).toEqual([keep]);

    await click(app, ".error-card button");
    expect(await waitFor(async () => {
      const names = await recentNames(app);
      return names?.length === 1 && names;
    }, "the empty page")).toEqual(["kept.pdf"]);
  });
});

describe("reading positions across restarts", () => {
  let state: string;
  let app: RunningApp | undefined;

  beforeAll(async () => {
    state = mkdtempSync(join(tmpdir(), "korvia-e2e-state-"));
    await writePdf(join(work, "long.pdf"), numberedPages(8));
  });

  afterEach(async () => {
    await app?.close();
    app = undefined;
  });

  afterAll(() => {
    if (state) rmSync(state, { recursive: true, force: true });
  });

  const viewState = (running: RunningApp) =>
    running.exec<{ page: string; mode: string; scrollTop: number; zoom: string }>(
      `const view = document.querySelector('[aria-label="Document"]');
       return {
         page: document.querySelector('[aria-label="Page number"]').value,
         mode: document.querySelector(".zoom-control").dataset.zoomMode,
         scrollTop: view.scrollTop,
         zoom: document.querySelector('[aria-label="Zoom"]').textContent,
       };`,
    );

  it("reopens a file at the page, offset and zoom mode it was left at", async () => {
    const path = join(work, "long.pdf");
    app = await startApp({ args: [path], cwd: work, stateHome: state });
    await waitForDocument(app);
    await focusDocument(app);
    await press(app, "ctrl+1");
    await waitFor(async () => (await viewState(app!)).mode === "fit-width", "fit width");

    // A third of the way into page 5.
    await app.exec(
      `const view = document.querySelector('[aria-label="Document"]');
       const target = () => document.querySelector('.page-tile[data-page="5"]');
       for (let i = 0; i < 50 && !target(); i++) {
         view.scrollTop += view.clientHeight;
         await new Promise((r) => requestAnimationFrame(r));
       }
       const page = target();
       view.scrollTop = page.offsetTop + page.offsetHeight / 3;
       await new Promise((r) => setTimeout(r, 100));`,
    );
    const left = await waitFor(async () => {
      const s = await viewState(app!);
      return s.page === "5" && s;
    }, "page 5 to be current");

    const stored = join(state, "config", "app.korvia.Viewer", "positions.json");
    const saved = await waitFor(async () => {
      if (!existsSync(stored)) return false;
      const data = JSON.parse(readFileSync(stored, "utf8")) as { entries?: Record<string, unknown> };
      const positions = Object.values(data.entries ?? {});
      const position = positions[0] as { page: number; offset: number; zoomMode: string } | undefined;
      // Positions passed on the way there may be stored first; the last one must follow.
      return positions.length === 1 && position?.page === 5 && position;
    }, "the position to be stored");
    expect(saved.page).toBe(5);
    expect(saved.zoomMode).toBe("fit-width");
    expect(saved.offset).toBeCloseTo(1 / 3, 1);
    await app.close();

    app = await startApp({ args: [path], cwd: work, stateHome: state });
    await waitForDocument(app);
    const restored = await waitFor(async () => {
      const s = await viewState(app!);
      return s.page === "5" && s;
    }, "page 5 after the restart");
    expect(restored.mode).toBe("fit-width");
    expect(restored.zoom).toBe(left.zoom);
    expect(Math.abs(restored.scrollTop - left.scrollTop)).toBeLessThanOrEqual(2);
    expect(await pageText(app, 5)).toContain("Page 5");
  });
});

describe("reordering pages in the sidebar", () => {
  let app: RunningApp;

  beforeAll(async () => {
    const path = join(work, "order.pdf");
    // Small pages, so every tile and thumbnail is on screen at once.
    await writePdf(path, numberedPages(5, [300, 200]));
    app = await startApp({ args: [path], cwd: work });
    await waitForDocument(app);
    await showThumbnails(app, 5);
  });

  afterAll(async () => {
    await app?.close();
  });

  const order = async (): Promise<string[]> => {
    const texts: string[] = [];
    for (let page = 1; page <= 5; page++) {
      const text = await pageText(app, page);
      texts.push(/Page (\d)/.exec(text)?.[1] ?? text);
    }
    return texts;
  };

  const thumbIds = () => thumbnailIds(app);

  const thumbBox = (page: number) =>
    app.exec<{ x: number; top: number; bottom: number; centre: number }>(
      `const row = document.querySelector('[aria-label="Pages"] [data-page="' + args[0] + '"] .sidebar-thumb-picture');
       const r = row.getBoundingClientRect();
       return { x: r.left + r.width / 2, top: r.top, bottom: r.bottom, centre: r.top + r.height / 2 };`,
      page,
    );

  it("moves page 1 between pages 3 and 4 when its thumbnail is dropped there", async () => {
    expect(await order()).toEqual(["1", "2", "3", "4", "5"]);
    const before = await thumbIds();
    const from = await thumbBox(1);
    const third = await thumbBox(3);
    const fourth = await thumbBox(4);
    const drop = { x: from.x, y: (third.centre + fourth.centre) / 2 };
    await drag(app, { x: from.x, y: from.centre }, [
      { x: from.x, y: from.centre + 8 },
      { x: from.x, y: (from.centre + drop.y) / 2 },
      drop,
    ]);

    await waitFor(async () => (await order()).join() === "2,3,1,4,5", "the new page order", 20000);
    expect(await thumbIds()).toEqual([before[1], before[2], before[0], before[3], before[4]]);
    await waitFor(async () => windowTitle(app) === `${DOT}order.pdf${DASH_NAME}`, "the unsaved mark");

    // One undo step restores the whole move.
    await focusDocument(app);
    await press(app, "ctrl+z");
    await waitFor(async () => (await order()).join() === "1,2,3,4,5", "the original order");
    expect(await thumbIds()).toEqual(before);
  });

  it("keeps the order when the drag ends with Escape", async () => {
    const before = await thumbIds();
    const from = await thumbBox(2);
    const last = await thumbBox(5);
    await drag(
      app,
      { x: from.x, y: from.centre },
      [
        { x: from.x, y: from.centre + 10 },
        { x: from.x, y: last.bottom + 4 },
      ],
      { release: false },
    );
    await waitFor(() => app.exec<boolean>(`return !!document.querySelector(".sidebar-drag-badge");`), "the drag badge");
    expect(await visibleText(app, ".sidebar-drag-badge")).toBe("1 page");
    await app.exec(`window.__releases = 0; window.addEventListener("pointerup", () => window.__releases++, true);`);
    await press(app, "Escape");
    await waitFor(() => app.exec<boolean>(`return !document.querySelector(".sidebar-drag-badge");`), "the drag to end");
    releaseButton(app);
    // The release has reached the page and two frames have been drawn since: a drop would show by now.
    await waitFor(() => app.exec<boolean>(`return window.__releases > 0;`), "the button release");
    await app.exec(`await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));`);
    expect(await thumbIds()).toEqual(before);
    expect(await order()).toEqual(["1", "2", "3", "4", "5"]);
    expect(await app.exec<boolean>(`return !!document.querySelector(".sidebar-drag-badge");`)).toBe(false);
  });
});
