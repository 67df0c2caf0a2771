// Markup tools in the real UI (index.html) in Chromium: real engine, document, page view and mouse.
import { afterAll, afterEach, beforeAll, expect, test } from "vitest";
import type { Browser, Page } from "playwright-core";
import { launchBrowser, openFixtureInApp } from "../harness";

let browser: Browser;
let page: Page;

beforeAll(async () => {
  browser = await launchBrowser();
  page = await openFixtureInApp(browser, "markup.pdf", { width: 1000, height: 1300 });
  await page.waitForSelector(".page-tile .markup-layer .markup-hit[data-file-ref]", { state: "attached", timeout: 20_000 });
});
// Each test leaves the document clean, whatever happened in it.
afterEach(async () => {
  await page.mouse.up();
  await page.keyboard.press("Escape");
  await page.keyboard.press("Escape");
  for (let i = 0; i < 12 && (await page.title()) !== "markup.pdf — Korvia Viewer"; i++) await page.keyboard.press("Control+z");
});
afterAll(async () => {
  await browser?.close();
});

const tile = () => page.locator('.page-tile[data-page="1"]');
const title = () => page.title();

interface Drawn {
  id: string;
  kind: string;
  color: string;
  origin: string | null;
  /** Bounding box in the page's user space (points, y up). */
  box: { x: number; y: number; w: number; h: number };
}

/** The items drawn on page 1, read from its markup overlay. */
async function items(): Promise<Drawn[]> {
  return tile().evaluate((tileElement) => {
    const t = tileElement.getBoundingClientRect();
    const scale = t.width / 612;
    const seen = new Map<string, Drawn>();
    for (const g of tileElement.querySelectorAll<SVGGElement>(".markup-layer > svg g[data-item-id]")) {
      const r = g.getBoundingClientRect();
      const id = g.dataset.itemId!;
      const box = { x: (r.left - t.left) / scale, y: 792 - (r.bottom - t.top) / scale, w: r.width / scale, h: r.height / scale };
      const known = seen.get(id);
      if (!known) seen.set(id, { id, kind: g.dataset.kind!, color: g.dataset.color!, origin: g.dataset.origin ?? null, box });
    }
    return [...seen.values()];
  });
}

/** A point of page 1 given in PDF points from its top-left corner. */
async function at(x: number, y: number): Promise<{ x: number; y: number }> {
  const box = (await tile().boundingBox())!;
  const scale = box.width / 612;
  return { x: box.x + x * scale, y: box.y + y * scale };
}

/** Whether the page picture is blue at a point given from the top-left corner in points. */
async function bluePixels(x: number, y: number): Promise<boolean> {
  const p = await at(x, y);
  const shot = await page.screenshot({ clip: { x: p.x - 2, y: p.y - 2, width: 4, height: 4 } });
  return page.evaluate(async (png) => {
    const bitmap = await createImageBitmap(new Blob([new Uint8Array(png)], { type: "image/png" }));
    const ctx = new OffscreenCanvas(bitmap.width, bitmap.height).getContext("2d")!;
    ctx.drawImage(bitmap, 0, 0);
    const [r, g, b] = ctx.getImageData(1, 1, 1, 1).data;
    return b > 180 && r < 80 && g < 80;
  }, [...shot]);
}

async function chooseTool(label: string) {
  await page.getByRole("toolbar", { name: "Markup" }).getByRole("button", { name: label, exact: true }).click();
}

async function drag(from: { x: number; y: number }, to: { x: number; y: number }, steps = 8) {
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(to.x, to.y, { steps });
  await page.mouse.up();
}

test("the pencil button opens the markup bar", async () => {
  await page.getByRole("button", { name: "Markup" }).first().click();
  await expect.poll(() => page.getByRole("toolbar", { name: "Markup" }).count()).toBe(1);
});

test("a rectangle drag makes a square item; a click makes a 72 × 48 one; undo and redo", async () => {
  await chooseTool("Rectangle");
  await drag(await at(300, 400), await at(400, 450));
  await expect.poll(async () => (await items()).length).toBe(1);
  const [square] = await items();
  expect(square).toMatchObject({ kind: "square", color: "#e5322d" });
  const rect = square.box;
  // Page user space: y up, so the drag from y 400 to 450 (from the top) spans 342..392.
  expect(rect.x).toBeCloseTo(300, 0);
  expect(rect.y).toBeCloseTo(342, 0);
  expect(rect.w).toBeCloseTo(100, 0);
  expect(rect.h).toBeCloseTo(50, 0);
  // The tool went back to Select and the new item is selected with its handles.
  await expect.poll(() => page.locator(".markup-handle").count()).toBe(8);

  await chooseTool("Rectangle");
  const click = await at(450, 100);
  await page.mouse.click(click.x, click.y);
  await expect.poll(async () => (await items()).length).toBe(2);
  const clicked = (await items())[1].box;
  expect(clicked.x).toBeCloseTo(450, 0);
  expect(clicked.y + clicked.h).toBeCloseTo(792 - 100, 0);
  expect(clicked.w).toBeCloseTo(72, 0);
  expect(clicked.h).toBeCloseTo(48, 0);

  await page.keyboard.press("Escape");
  await page.keyboard.press("Control+z");
  await expect.poll(async () => (await items()).length).toBe(1);
  await page.keyboard.press("Control+y");
  await expect.poll(async () => (await items()).length).toBe(2);
  await page.keyboard.press("Control+z");
  await page.keyboard.press("Control+z");
  await expect.poll(async () => (await items()).length).toBe(0);
  await expect.poll(title).toBe("markup.pdf — Korvia Viewer");
});

test("an ink stroke keeps drawing when the pointer leaves the page and comes back", async () => {
  await chooseTool("Draw");
  const start = await at(100, 150);
  await page.mouse.move(start.x, start.y);
  await page.mouse.down();
  const inside = await at(200, 200);
  await page.mouse.move(inside.x, inside.y, { steps: 5 });
  const box = (await tile().boundingBox())!;
  // 30 pixels beyond the page's right edge, then down along it, outside the page.
  const out = { x: box.x + box.width + 30, y: inside.y };
  const outside = 612 + 30 / (box.width / 612);
  await page.mouse.move(out.x, out.y, { steps: 5 });
  await page.mouse.move(out.x, out.y + 100, { steps: 5 });
  const back = await at(300, 300);
  await page.mouse.move(back.x, back.y, { steps: 5 });
  await page.mouse.up();
  await expect.poll(async () => (await items()).length).toBe(1);
  const [ink] = await items();
  expect(ink.kind).toBe("ink");
  // The stroke went off the page's right edge (beyond x 612) before it came back.
  expect(ink.box.x).toBeCloseTo(100, 0);
  expect(ink.box.x + ink.box.w).toBeCloseTo(outside, 0);
  // Draw stays the tool and nothing is selected.
  expect(await page.locator(".markup-surface[data-tool='ink']").count()).toBe(1);
  expect(await page.locator(".markup-handle").count()).toBe(0);
  await page.keyboard.press("Control+z");
  await expect.poll(async () => (await items()).length).toBe(0);
});

test("highlighting a selected line of text; the text under it stays dark", async () => {
  await chooseTool("Select markup");
  const text = tile().locator(".page-text span", { hasText: "Mark this black line" });
  await text.first().selectText();
  await chooseTool("Highlight");
  await expect.poll(async () => (await items()).length).toBe(1);
  const [highlight] = await items();
  expect(highlight).toMatchObject({ kind: "highlight", color: "#ffd400" });
  // The text's baseline is at y 700 and its capitals reach about 720; the quad covers them.
  expect(highlight.box.y).toBeLessThan(700);
  expect(highlight.box.y + highlight.box.h).toBeGreaterThan(718);
  expect(highlight.box.x).toBeCloseTo(72, -1);
  expect(await page.evaluate(() => window.getSelection()?.isCollapsed)).toBe(true);

  // Pixels of a letter under the highlight stay dark; paper around it turns yellow.
  const shot = await tile().screenshot();
  const dark = await page.evaluate(async (png) => {
    const bitmap = await createImageBitmap(new Blob([new Uint8Array(png)], { type: "image/png" }));
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const ctx = canvas.getContext("2d")!;
    ctx.drawImage(bitmap, 0, 0);
    const data = ctx.getImageData(0, 0, bitmap.width, bitmap.height).data;
    const scale = bitmap.width / 612;
    // Row through the middle of the line's letters, y 792 − 708 from the top.
    const y = Math.round((792 - 708) * scale);
    let darkest = 255 * 3;
    let yellow = 0;
    for (let x = Math.round(72 * scale); x < Math.round(300 * scale); x++) {
      const i = (y * bitmap.width + x) * 4;
      darkest = Math.min(darkest, data[i] + data[i + 1] + data[i + 2]);
      if (data[i] > 200 && data[i + 1] > 180 && data[i + 2] < 80) yellow++;
    }
    return { darkest, yellow };
  }, [...shot]);
  expect(dark.darkest).toBeLessThan(100);
  expect(dark.yellow).toBeGreaterThan(10);
  await page.keyboard.press("Control+z");
  await expect.poll(async () => (await items()).length).toBe(0);
});

test("a mouse drag past the end of a line highlights the whole line", async () => {
  await chooseTool("Highlight");
  // From inside the M of "Mark this black line" (from 72 on the left) to well past its end.
  await drag(await at(76, 82), await at(400, 82), 12);
  await expect.poll(async () => (await items()).length).toBe(1);
  const [highlight] = await items();
  expect(highlight.kind).toBe("highlight");
  expect(highlight.box.x).toBeLessThan(80);
  // The line's last letter ends near 295; the selection neither stops short nor runs on to the
  // second line 80 points below.
  expect(highlight.box.x + highlight.box.w).toBeGreaterThan(285);
  expect(highlight.box.x + highlight.box.w).toBeLessThan(310);
  expect(highlight.box.h).toBeLessThan(40);
  await page.keyboard.press("Control+z");
  await expect.poll(async () => (await items()).length).toBe(0);
});

test("the text box tool: a click opens the editor; the typed text becomes a box drawn from glyphs; a double click edits it", async () => {
  const field = page.getByRole("textbox", { name: "Text box" });
  const glyphs = () => tile().locator('.markup-layer > svg g[data-kind="freetext"] path').first().getAttribute("d");

  // Escape in a new, empty box leaves the page as it was.
  await chooseTool("Text box");
  let spot = await at(100, 600);
  await page.mouse.click(spot.x, spot.y);
  await expect.poll(() => field.evaluate((el) => el === document.activeElement)).toBe(true);
  await page.keyboard.press("Escape");
  await expect.poll(() => field.count()).toBe(0);
  expect(await items()).toEqual([]);
  expect(await title()).toBe("markup.pdf — Korvia Viewer");

  await chooseTool("Text box");
  spot = await at(100, 600);
  await page.mouse.click(spot.x, spot.y);
  await expect.poll(() => field.evaluate((el) => el === document.activeElement)).toBe(true);
  await page.keyboard.type("Hello ");
  await page.keyboard.insertText("\u0645\u0631\u062d\u0628\u0627");
  await page.keyboard.press("Escape");
  await expect.poll(async () => (await items()).map((i) => i.kind)).toEqual(["freetext"]);
  // A click box starts 2 left of the point and is 200 wide; its top stays where the one-line box
  // (14 × 1.35 + 4 = 22.9 high, centred on the point) had it, the height follows the text.
  const [box] = await items();
  const hit = (await tile().locator(`.markup-hit[data-item-id="${box.id}"]`).boundingBox())!;
  const t = (await tile().boundingBox())!;
  const k = t.width / 612;
  expect((hit.x - t.x) / k).toBeCloseTo(98, 0);
  expect(hit.width / k).toBeCloseTo(200, 0);
  expect((hit.y - t.y) / k).toBeCloseTo(600 - 22.9 / 2, 0);
  expect(hit.height / k).toBeGreaterThan(22.8);
  await expect.poll(async () => (await glyphs())?.length ?? 0).toBeGreaterThan(200);
  const typed = await glyphs();

  // The tool went back to Select; a double click opens the editor on the box with its text.
  await page.mouse.dblclick(spot.x + 20, spot.y);
  await expect.poll(() => field.inputValue()).toBe("Hello \u0645\u0631\u062d\u0628\u0627");
  await page.keyboard.press("End");
  await page.keyboard.type(" 42");
  await page.keyboard.press("Control+Enter");
  await expect.poll(() => field.count()).toBe(0);
  await expect.poll(glyphs).not.toBe(typed);

  // Creation and the edit are one step each.
  await page.keyboard.press("Escape");
  await page.keyboard.press("Control+z");
  await expect.poll(glyphs).toBe(typed);
  await page.keyboard.press("Control+z");
  await expect.poll(async () => (await items()).length).toBe(0);
});

test.each([
  ["Control+r", 90],
  ["Control+r Control+r", 180],
  ["Control+l", 270],
])("a text box drawn on a page turned with %s shows its dashed outline under the drag", async (keys, rotation) => {
  for (const key of keys.split(" ")) await page.keyboard.press(key);
  await expect.poll(() => tile().locator(".markup-layer").getAttribute("data-view-rotation")).toBe(String(rotation));
  if ((await page.getByRole("toolbar", { name: "Markup" }).count()) === 0) await page.getByRole("button", { name: "Markup" }).first().click();
  await chooseTool("Text box");
  const t = (await tile().boundingBox())!;
  // Pixels per view unit: the page as displayed is 792 wide when turned a quarter.
  const k = t.width / (rotation === 180 ? 612 : 792);
  const from = { x: t.x + 0.3 * t.width, y: t.y + 0.4 * t.height };
  const to = { x: from.x + 150, y: from.y + 40 };
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(to.x, to.y, { steps: 6 });
  // Spanning the drag across, its top at the upper point, one line (14 × 1.35 + 4 = 22.9) high.
  const outline = tile().locator(".markup-surface .markup-preview-box");
  await expect.poll(() => outline.count()).toBe(1);
  // The outline's own geometry, in pixels from the page's top-left corner.
  const box = await outline.evaluate((e) => {
    const r = e as SVGRectElement;
    return { x: r.x.baseVal.value, y: r.y.baseVal.value, w: r.width.baseVal.value, h: r.height.baseVal.value };
  });
  expect(Math.abs(box.x - (from.x - t.x))).toBeLessThan(1);
  expect(Math.abs(box.w - 150)).toBeLessThan(1);
  expect(Math.abs(box.y - (from.y - t.y))).toBeLessThan(1);
  expect(box.h / k).toBeCloseTo(22.9, 1);
  expect(await outline.evaluate((e) => getComputedStyle(e).strokeDasharray)).toBe("4px, 3px");

  // Released, the editor opens over the same box; Escape in it leaves the page as it was.
  await page.mouse.up();
  const field = page.getByRole("textbox", { name: "Text box" });
  await expect.poll(() => field.evaluate((el) => el === document.activeElement)).toBe(true);
  const editor = (await field.boundingBox())!;
  expect(Math.abs(editor.x + editor.width / 2 - (from.x + 75))).toBeLessThan(1.5);
  expect(Math.abs(editor.y + editor.height / 2 - (from.y + (22.9 * k) / 2))).toBeLessThan(1.5);
  await page.keyboard.press("Escape");
  await expect.poll(() => field.count()).toBe(0);
  expect(await items()).toEqual([]);
});

test("select, move, resize, recolour and delete an item, each one undo step", async () => {
  await chooseTool("Ellipse");
  await drag(await at(100, 450), await at(200, 500));
  await expect.poll(async () => (await items()).length).toBe(1);
  const before = (await items())[0].box;

  // Move: drag the outline by 50 points to the right.
  await chooseTool("Select markup");
  await page.keyboard.press("Escape");
  await drag(await at(100, 475), await at(150, 475));
  await expect.poll(async () => (await items())[0].box.x).toBeCloseTo(before.x + 50, 0);

  // Resize with the east handle by 30 points.
  const handle = page.locator(".markup-handle[data-handle='e']");
  const h = (await handle.boundingBox())!;
  const scale = ((await tile().boundingBox())!.width) / 612;
  await drag({ x: h.x + h.width / 2, y: h.y + h.height / 2 }, { x: h.x + h.width / 2 + 30 * scale, y: h.y + h.height / 2 });
  await expect.poll(async () => (await items())[0].box.w).toBeCloseTo(before.w + 30, 0);

  // Recolour from the bar, nudge with Shift+Right.
  await page.getByRole("radio", { name: "Colour #2b7de9" }).click();
  await expect.poll(async () => (await items())[0].color).toBe("#2b7de9");
  await page.keyboard.press("Shift+ArrowRight");
  await expect.poll(async () => (await items())[0].box.x).toBeCloseTo(before.x + 60, 0);

  await page.keyboard.press("Delete");
  await expect.poll(async () => (await items()).length).toBe(0);
  // Undo walks back delete, nudge, recolour, resize, move and creation.
  await page.keyboard.press("Control+z");
  await expect.poll(async () => (await items()).length).toBe(1);
  const steps = [before.x + 60, before.x + 50, before.x + 50, before.x + 50, before.x];
  for (const x of steps) {
    expect((await items())[0].box.x).toBeCloseTo(x, 0);
    await page.keyboard.press("Control+z");
  }
  await expect.poll(async () => (await items()).length).toBe(0);
  await expect.poll(title).toBe("markup.pdf — Korvia Viewer");
});

test("moving a file annotation turns it into an item with its origin; deleting it lists it removed", async () => {
  await page.keyboard.press("Escape");
  expect(await bluePixels(150, 450)).toBe(true);
  // The file's blue square at (100, 300)–(200, 380) in user space: 412..492 from the top.
  await drag(await at(150, 450), await at(150, 400));
  await expect.poll(async () => (await items()).length).toBe(1);
  const [moved] = await items();
  expect(moved).toMatchObject({ kind: "square", origin: expect.stringMatching(/^\d+R$/) });
  // Inset by half its border width of 2, and moved up by 50.
  expect(moved.box.y).toBeCloseTo(301 + 50, 0);
  // The file's own drawing is left out: no blue under the old place.
  expect(await bluePixels(150, 470)).toBe(false);
  await page.keyboard.press("Delete");
  await expect.poll(async () => (await items()).length).toBe(0);
  // Removed: neither drawn by the page nor offered for selection any more.
  await expect.poll(() => tile().locator(".markup-hit[data-file-ref]").count()).toBe(1);
  expect(await bluePixels(150, 450)).toBe(false);
  await page.keyboard.press("Control+z");
  await page.keyboard.press("Control+z");
  await expect.poll(async () => (await items()).length).toBe(0);
  await expect.poll(title).toBe("markup.pdf — Korvia Viewer");
});

test("a note takes its text in its editor; the text is one more step", async () => {
  await chooseTool("Note");
  const spot = await at(450, 600);
  await page.mouse.click(spot.x, spot.y);
  await expect.poll(async () => (await items()).map((i) => i.kind)).toEqual(["note"]);
  const editor = page.getByRole("textbox", { name: "Note" });
  await expect.poll(() => editor.evaluate((el) => el === document.activeElement)).toBe(true);
  await page.keyboard.type("Check this");
  // Backspace and Delete edit the text, not the note.
  await page.keyboard.press("Backspace");
  await page.keyboard.press("Delete");
  const away = await at(300, 700);
  await page.mouse.click(away.x, away.y);
  await expect.poll(() => editor.count()).toBe(0);
  const note = await at(455, 605);
  await page.mouse.click(note.x, note.y);
  await expect.poll(() => editor.inputValue()).toBe("Check thi");
  await page.keyboard.press("Escape");
  await page.keyboard.press("Control+z");
  await expect.poll(async () => (await items()).length).toBe(1);
  await page.keyboard.press("Control+z");
  await expect.poll(async () => (await items()).length).toBe(0);
});

test("thumbnails show markup", async () => {
  if ((await page.locator(".sidebar-thumb").count()) === 0) await page.getByRole("button", { name: "Toggle sidebar" }).click();
  const thumb = page.locator(".sidebar-thumb img").first();
  await expect.poll(() => thumb.getAttribute("src"), { timeout: 20_000 }).toBeTruthy();
  const before = await thumb.getAttribute("src");
  await chooseTool("Rectangle");
  await page.getByRole("radio", { name: "Line width 8 pt" }).click();
  await page.getByRole("radio", { name: "Colour #e5322d" }).click();
  await drag(await at(300, 100), await at(500, 300));
  await expect.poll(async () => (await items()).length).toBe(1);
  await expect.poll(() => thumb.getAttribute("src"), { timeout: 20_000 }).not.toBe(before);
  const red = await thumb.evaluate(async (img: HTMLImageElement) => {
    await img.decode();
    const canvas = document.createElement("canvas");
    canvas.width = img.naturalWidth;
    canvas.height = img.naturalHeight;
    const ctx = canvas.getContext("2d")!;
    ctx.drawImage(img, 0, 0);
    const data = ctx.getImageData(0, 0, canvas.width, canvas.height).data;
    let count = 0;
    for (let i = 0; i < data.length; i += 4) if (data[i] - data[i + 1] > 60 && data[i] - data[i + 2] > 60) count++;
    return count;
  });
  expect(red).toBeGreaterThan(5);
  await page.keyboard.press("Control+z");
  expect((page as Page & { errors: string[] }).errors).toEqual([]);
});
