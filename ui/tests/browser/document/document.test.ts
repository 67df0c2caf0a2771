// The document model over the real engine in Chromium: edited order for text, search and pictures,
// insertion of real (and refused) files, the edit guard on an encrypted file, thumbnails.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { PDFDocument, StandardFonts, rgb } from "pdf-lib";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { launchBrowser, openPage } from "../harness";
import type { DocumentHarness } from "../pages/document-harness";

declare const window: Window & {
  korviaDocument: DocumentHarness;
  picked?: Promise<{ done: boolean; order: string[] }>;
};

interface PagePlan {
  readonly size: [number, number];
  readonly text: string;
}

/** Pages with one line of text near the top; a black block marks each page's top-left corner. */
async function makePdf(pages: readonly PagePlan[]): Promise<Uint8Array> {
  const pdf = await PDFDocument.create();
  const font = await pdf.embedFont(StandardFonts.Helvetica);
  for (const plan of pages) {
    const [width, height] = plan.size;
    const page = pdf.addPage([width, height]);
    page.drawRectangle({ x: 0, y: height - 100, width: 100, height: 100, color: rgb(0, 0, 0) });
    page.drawText(plan.text, { x: 150, y: height - 60, size: 18, font });
  }
  return pdf.save();
}

let browser: Browser;
let page: Page;
let dir: string;
const files: Record<string, string> = {};

function encrypt(input: string, output: string, userPassword: string): void {
  execFileSync("qpdf", ["--encrypt", userPassword, "owner-secret", "256", "--", join(dir, input), join(dir, output)]);
}

beforeAll(async () => {
  dir = mkdtempSync(join(tmpdir(), "korvia-document-"));
  const main = await makePdf([
    { size: [612, 792], text: "Alpha one" },
    { size: [842, 595], text: "Beta two" },
    { size: [612, 792], text: "Gamma three beta" },
  ]);
  const extra = await makePdf([
    { size: [612, 792], text: "Delta four" },
    { size: [612, 792], text: "Epsilon five" },
  ]);
  writeFileSync(join(dir, "main.pdf"), main);
  writeFileSync(join(dir, "extra.pdf"), extra);
  encrypt("extra.pdf", "locked.pdf", "user-secret");
  encrypt("main.pdf", "sealed.pdf", "");
  for (const name of ["main.pdf", "extra.pdf", "locked.pdf", "sealed.pdf"]) {
    files[name] = readFileSync(join(dir, name)).toString("base64");
  }
  browser = await launchBrowser();
  page = await openPage(browser, "/tests/browser/pages/document-harness.html");
  await page.waitForSelector("body[data-ready=true]", { state: "attached", timeout: 30_000 });
});

afterAll(async () => {
  await browser?.close();
  if (dir) rmSync(dir, { recursive: true, force: true });
});

describe("edited order over the real engine", () => {
  test("text, search and pictures follow moves, blank pages and rotation", async () => {
    const result = await page.evaluate(async (main) => {
      const k = window.korviaDocument;
      const doc = await k.openDocument(main, "main.pdf");
      const [alpha, , gamma] = doc.pages;
      doc.edit((list) => k.moveEntries(list, new Set([gamma.id]), 0));
      doc.edit((list) => k.insertEntries(list, [k.blankEntry(200, 100)], 1));
      doc.edit((list) => k.rotateEntries(list, new Set([alpha.id]), 90));
      // Edited order: Gamma, blank, Alpha (turned right), Beta.
      const texts = await Promise.all([1, 2, 3, 4].map(async (n) => (await doc.getTextContent(n)).text.trim()));
      const matches = await doc.search("beta");
      const turned = document.createElement("canvas");
      await doc.renderPage(3, 0.5, turned).promise;
      const w = turned.width;
      const h = turned.height;
      const blank = document.createElement("canvas");
      await doc.renderPage(2, 0.5, blank).promise;
      const out = {
        texts,
        matches,
        turned: [w, h],
        // Turned right, the page's top-left block sits at the top-right corner.
        topRight: k.inkShare(turned, [w - 45, 0, 40, 40]),
        topLeft: k.inkShare(turned, [0, 0, 40, 40]),
        blank: [blank.width, blank.height, k.inkShare(blank)],
        transform: await doc.transformOf(doc.ref(3)),
      };
      await doc.close();
      return out;
    }, files["main.pdf"]);
    expect(result.texts).toEqual(["Gamma three beta", "", "Alpha one", "Beta two"]);
    expect(result.matches.map((m) => m.page)).toEqual([1, 4]);
    expect(result.turned).toEqual([396, 306]);
    expect(result.topRight).toBeGreaterThan(0.9);
    expect(result.topLeft).toBe(0);
    expect(result.blank).toEqual([100, 50, 0]);
    expect(result.transform).toEqual([0, 1, 1, 0, 0, 0]);
  });

  test("markup painted over a turned page lands on the content it marks", async () => {
    const result = await page.evaluate(async (main) => {
      const k = window.korviaDocument;
      const doc = await k.openDocument(main, "main.pdf", undefined, {
        paintMarkup: (context, items, m) => {
          context.setTransform(m[0], m[1], m[2], m[3], m[4], m[5]);
          context.fillStyle = "#ff0000";
          for (const item of items) {
            if ("rect" in item) context.fillRect(item.rect.x, item.rect.y, item.rect.w, item.rect.h);
          }
        },
      });
      const first = doc.pages[0];
      // A square over the black block in the page's top-left corner (user space, y up).
      const square = {
        id: "m1",
        kind: "square" as const,
        color: "#ff0000",
        opacity: 1,
        rect: { x: 0, y: 692, w: 100, h: 100 },
        strokeWidth: 0,
        fill: "#ff0000",
      };
      doc.edit((list) =>
        k.rotateEntries(
          k.updateEntry(list, first.id, (e) => ({ ...e, markup: { items: [square], removed: [] } })),
          new Set([first.id]),
          -90,
        ),
      );
      const canvas = document.createElement("canvas");
      await doc.renderPage(1, 0.5, canvas).promise;
      const pixel = (x: number, y: number) => [...canvas.getContext("2d")!.getImageData(x, y, 1, 1).data];
      const out = {
        size: [canvas.width, canvas.height],
        // Turned left, the top-left block sits at the bottom-left corner.
        bottomLeft: pixel(20, canvas.height - 20),
        topLeft: pixel(20, 20),
      };
      await doc.close();
      return out;
    }, files["main.pdf"]);
    expect(result.size).toEqual([396, 306]);
    expect(result.bottomLeft).toEqual([255, 0, 0, 255]);
    expect(result.topLeft).toEqual([255, 255, 255, 255]);
  });

  test("a thumbnail of an entry becomes a loadable image URL", async () => {
    const size = await page.evaluate(async (main) => {
      const k = window.korviaDocument;
      const doc = await k.openDocument(main, "main.pdf");
      const entry = doc.pages[1];
      const request = doc.thumbnails.request(doc.lookKeyOf(entry), (canvas) => doc.renderRef(entry, 0.2, canvas));
      const url = await request.promise;
      const image = await k.loadImage(url);
      const cached = doc.thumbnails.get(doc.lookKeyOf(entry)) === url;
      await doc.close();
      return { url, ...image, cached };
    }, files["main.pdf"]);
    expect(size.url).toMatch(/^blob:/);
    expect([size.width, size.height]).toEqual([168, 119]);
    expect(size.cached).toBe(true);
  });
});

describe("inserting and guarding with real files", () => {
  test("a password-protected file is refused and the other file's pages go in", async () => {
    const result = await page.evaluate(async ({ main, locked, extra }) => {
      const k = window.korviaDocument;
      const doc = await k.openDocument(main, "main.pdf");
      const sources = [await k.fileSource(locked, "locked.pdf"), await k.fileSource(extra, "extra.pdf")];
      const outcome = await k.insertPagesFromFiles(doc, sources, { currentPage: 1 });
      const out = {
        messages: outcome.messages,
        order: doc.pages.map((e) => (e.kind === "source" ? `${e.source}:${e.index + 1}` : "blank")),
        selected: doc.pages.filter((e) => doc.selection.get().ids.has(e.id)).length,
        found: (await doc.search("epsilon")).map((m) => m.page),
      };
      await doc.close();
      return out;
    }, { main: files["main.pdf"], locked: files["locked.pdf"], extra: files["extra.pdf"] });
    expect(result.messages).toEqual(["“locked.pdf” is password-protected and cannot be inserted."]);
    expect(result.order).toEqual(["main:1", "src1:1", "src1:2", "main:2", "main:3"]);
    expect(result.selected).toBe(2);
    expect(result.found).toEqual([3]);
  });

  test("an encrypted main file can be viewed but not changed; as an insert it is refused", async () => {
    const result = await page.evaluate(async ({ sealed, main }) => {
      const k = window.korviaDocument;
      const doc = await k.openDocument(sealed, "sealed.pdf");
      const before = doc.pages;
      const rotated = await k.rotatePages(doc, 90, 1);
      const blocked = { rotated: rotated.done, messages: rotated.messages, same: doc.pages === before };
      const plain = await k.openDocument(main, "main.pdf");
      const inserted = await k.insertPagesFromFiles(plain, [await k.fileSource(sealed, "sealed.pdf")], { currentPage: 1 });
      const refused = { messages: inserted.messages, count: plain.pageCount };
      await Promise.all([doc.close(), plain.close()]);
      return { blocked, refused };
    }, { sealed: files["sealed.pdf"], main: files["main.pdf"] });
    expect(result.blocked).toEqual({
      rotated: false,
      messages: ["“sealed.pdf” is encrypted. Its pages can be viewed but not changed."],
      same: true,
    });
    expect(result.refused).toEqual({ messages: ["“sealed.pdf” is encrypted and cannot be inserted."], count: 3 });
  });

  test("picking files without the host asks a PDF file input and inserts the chosen files", async () => {
    await page.evaluate(async (main) => {
      const k = window.korviaDocument;
      const doc = await k.openDocument(main, "main.pdf");
      const button = document.createElement("button");
      button.id = "pick";
      button.textContent = "Insert pages";
      // A file chooser needs a user gesture, so the test clicks a real button.
      button.onclick = () => {
        window.picked = k.pickAndInsert(doc).then(async (done) => {
          const order = doc.pages.map((e) => (e.kind === "source" ? `${e.source}:${e.index + 1}` : "blank"));
          await doc.close();
          return { done, order };
        });
      };
      document.body.append(button);
    }, files["main.pdf"]);
    const [chooser] = await Promise.all([page.waitForEvent("filechooser"), page.click("#pick")]);
    expect(chooser.isMultiple()).toBe(true);
    expect(await chooser.element().getAttribute("accept")).toBe("application/pdf,.pdf");
    await chooser.setFiles([join(dir, "extra.pdf")]);
    const result = await page.evaluate(() => window.picked!);
    expect(result).toEqual({ done: true, order: ["main:1", "main:2", "main:3", "src1:1", "src1:2"] });
  });
});
