// Text boxes in the real program: the Text box tool opens the editor where the user clicks, the
// keyboard (through the X server) types Latin and Arabic into it, and the committed box is drawn
// on the page from glyph outlines as one undoable step.
import { execFileSync } from "node:child_process";
import { copyFileSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startApp, waitFor, type RunningApp } from "./harness";
import { at, drawnItems, openMarkupBar, waitForItems } from "./markup-support";
import { click, drag, press, typeText, windowTitle } from "./reading-support";

const FIXTURE = fileURLToPath(new URL("../fixtures/markup.pdf", import.meta.url));
const CLEAN_TITLE = "markup.pdf \u2014 Korvia Viewer";
const ARABIC = "\u0645\u0631\u062d\u0628\u0627";
// Five Coptic small letters, all on the X server's Coptic layout ("eg").
const COPTIC = "\u2ca1\u2c93\u2ca3\u2c9f\u2ca7";

/** Runs `typing` with the X server's keyboard switched to `layout`, then back to US English. */
async function withLayout(app: RunningApp, layout: string, typing: () => Promise<void>): Promise<void> {
  execFileSync("setxkbmap", ["-layout", layout], { env: app.env });
  try {
    await typing();
  } finally {
    execFileSync("setxkbmap", ["-layout", "us"], { env: app.env });
  }
}

/**
 * The ink of text box `id` as drawn on page 1: its markup drawing rasterised as the page shows it,
 * counted inside the box's hit area and outside it, and whether its outline has curves (letters,
 * not the straight boxes of missing glyphs).
 */
function boxInk(app: RunningApp, id: string): Promise<{ inside: number; outside: number; curves: boolean }> {
  return app.exec(
    `const tile = document.querySelector('.page-tile[data-page="1"]');
     const group = tile.querySelector('.markup-layer > svg g[data-item-id="' + args[0] + '"]');
     const svg = group.ownerSVGElement;
     const t = tile.getBoundingClientRect();
     const hit = tile.querySelector('.markup-hit[data-item-id="' + args[0] + '"]').getBoundingClientRect();
     const copy = svg.cloneNode(true);
     copy.setAttribute("xmlns", "http://www.w3.org/2000/svg");
     const url = URL.createObjectURL(new Blob([new XMLSerializer().serializeToString(copy)], { type: "image/svg+xml" }));
     const picture = new Image();
     picture.src = url;
     await picture.decode();
     const canvas = document.createElement("canvas");
     canvas.width = Math.round(t.width);
     canvas.height = Math.round(t.height);
     const ctx = canvas.getContext("2d");
     ctx.drawImage(picture, 0, 0, canvas.width, canvas.height);
     URL.revokeObjectURL(url);
     const data = ctx.getImageData(0, 0, canvas.width, canvas.height).data;
     const box = { x0: hit.left - t.left - 1, y0: hit.top - t.top - 1, x1: hit.right - t.left + 1, y1: hit.bottom - t.top + 1 };
     let inside = 0;
     let outside = 0;
     for (let y = 0; y < canvas.height; y++)
       for (let x = 0; x < canvas.width; x++) {
         if (data[(y * canvas.width + x) * 4 + 3] < 128) continue;
         if (x >= box.x0 && x <= box.x1 && y >= box.y0 && y <= box.y1) inside++;
         else outside++;
       }
     const d = [...group.querySelectorAll("path")].map((p) => p.getAttribute("d") || "").join("");
     return { inside, outside, curves: /[QCqc]/.test(d) };`,
    id,
  );
}

function editor(app: RunningApp): Promise<{ focused: boolean; value: string } | null> {
  return app.exec(`
    const field = document.querySelector('textarea[aria-label="Text box"]');
    return field && { focused: document.activeElement === field, value: field.value };`);
}

describe("text boxes typed with the keyboard", () => {
  let work: string;
  let app: RunningApp;

  beforeAll(async () => {
    work = mkdtempSync(join(tmpdir(), "korvia-e2e-text-"));
    const file = join(work, "markup.pdf");
    copyFileSync(FIXTURE, file);
    app = await startApp({ args: [file], cwd: work });
    await openMarkupBar(app);
  });

  afterAll(async () => {
    await app?.close();
    if (work) rmSync(work, { recursive: true, force: true });
  });

  it("types Latin and Arabic into a new text box and draws the committed box from glyph outlines", async () => {
    await click(app, '.markup-bar [aria-label="Text box"]');
    // A press and release in place: a click-sized box.
    await drag(app, await at(app, 120, 300), []);
    await waitFor(async () => (await editor(app))?.focused, "the focused text box editor");

    // Each part must have arrived before the keyboard layout changes under the next.
    const arrived = (text: string) =>
      waitFor(async () => (await editor(app))?.value === text, `"${text}" in the editor`, 20000);
    await typeText(app, "Hello world ");
    await arrived("Hello world ");
    // Arabic comes from an Arabic keyboard layout, as a user would have it.
    await withLayout(app, "ara", async () => {
      await typeText(app, ARABIC);
      await arrived(`Hello world ${ARABIC}`);
    });
    await typeText(app, " 42");
    // The last characters typed are the digits; then the whole text is checked.
    const typed = await waitFor(async () => {
      const state = await editor(app);
      return state?.value.endsWith("42") && state.value;
    }, "the typed text in the editor", 20000);
    expect(typed).toBe(`Hello world ${ARABIC} 42`);

    await press(app, "Escape");
    const [box] = await waitForItems(app, 1, ([item]) => item.kind === "freetext" && item.outline > 0);
    // Seventeen letters and digits of outline data are far more than a few hundred characters.
    expect(box.outline).toBeGreaterThan(1000);
    expect(await editor(app)).toBeNull();
    await waitFor(async () => windowTitle(app) !== CLEAN_TITLE, "the unsaved mark");

    // The whole box is one step.
    await press(app, "ctrl+z");
    await waitFor(async () => (await drawnItems(app)).length === 0, "the box undone");
    await waitFor(async () => windowTitle(app) === CLEAN_TITLE, "the clean title");
  });

  it("types Coptic from the Coptic keyboard layout and draws it from the Coptic font's outlines", async () => {
    await click(app, '.markup-bar [aria-label="Text box"]');
    await drag(app, await at(app, 350, 250), []);
    await waitFor(async () => (await editor(app))?.focused, "the focused text box editor");
    await withLayout(app, "eg", async () => {
      await typeText(app, COPTIC);
      await waitFor(async () => (await editor(app))?.value === COPTIC, "the Coptic text in the editor", 20000);
    });

    await press(app, "Escape");
    const [box] = await waitForItems(app, 1, ([item]) => item.kind === "freetext" && item.outline > 0);
    const ink = await boxInk(app, box.id);
    // Five letters at 14 pt leave well over a hundred inked pixels, all inside the box.
    expect(ink.inside).toBeGreaterThan(100);
    expect(ink.outside).toBe(0);
    expect(ink.curves).toBe(true);
    await waitFor(async () => windowTitle(app) !== CLEAN_TITLE, "the unsaved mark");

    await press(app, "ctrl+z");
    await waitFor(async () => (await drawnItems(app)).length === 0, "the Coptic box undone");
    await waitFor(async () => windowTitle(app) === CLEAN_TITLE, "the clean title");
  });
});
