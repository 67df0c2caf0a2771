import { afterAll, beforeAll, describe, expect, test } from "vitest";
import type { Browser, Page } from "playwright-core";
import { launchBrowser } from "../harness";
import { mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { PdfBuilder, buildDocument } from "../../../../tools/fixtures/pdfBuilder.mjs";
import { swappedType1File } from "./type1Font";
import { fixturesDir, manyPageFile, openEnginePage, pageTreeFile, popplerText, serveFixture, type KorviaHarness } from "./helpers";

declare const window: Window & { korvia: KorviaHarness };

let browser: Browser;
let page: Page;
beforeAll(async () => {
  browser = await launchBrowser();
  page = await openEnginePage(browser);
});
afterAll(async () => {
  await browser?.close();
});

async function pageTexts(file: string, pages: number[]) {
  return page.evaluate(
    async ({ file, pages }) => {
      const e = await window.korvia.openFixture(file);
      return Promise.all(pages.map((n) => e.getTextContent(n)));
    },
    { file, pages },
  );
}

/** Poppler ends pages with a blank line and a form feed; ours end every line with "\n". */
const poppler = (file: string, n: number) => popplerText(file, n).replace(/\n*\f$/, "\n");

describe("page text", () => {
  test("Hello and World with a gap get one space; touching items none (as poppler reads them)", async () => {
    const texts = await pageTexts("hello-world.pdf", [1, 2]);
    expect(texts.map((t) => t.text)).toEqual(["Hello World\n", "HelloWorld\n"]);
    expect(texts.map((t) => t.text)).toEqual([poppler("hello-world.pdf", 1), poppler("hello-world.pdf", 2)]);
    for (const t of texts) for (const run of t.runs) expect(t.text.slice(run.start, run.start + run.str.length)).toBe(run.str);
  });

  test("one glyph for lam and alef reads in logical order", async () => {
    const [t] = await pageTexts("arabic.pdf", [1]);
    expect(t.text).toBe("سلام\n");
  });

  test("Arabic words with a Latin word between them read in logical order", async () => {
    const [t] = await pageTexts("arabic.pdf", [2]);
    expect(t.text).toBe("مرحبا PDF كتاب\n");
  });

  test("ActualText over three items: the widest carries it, the others are empty", async () => {
    const [t] = await pageTexts("actual-text.pdf", [1]);
    expect(t.text).toBe("مرحبا\n");
    expect(t.runs.map((r) => r.str)).toEqual(["", "مرحبا", ""]);
  });

  test("an ActualText holding U+FFFD is ignored; the glyph text stays", async () => {
    const [t] = await pageTexts("actual-text.pdf", [2]);
    expect(t.text).toBe("سلام\n");
  });

  test("baselines leave out rotated and skewed text", async () => {
    const baselines = await page.evaluate(async () => {
      const e = await window.korvia.openFixture("rotated-text.pdf");
      return e.getTextBaselines(1);
    });
    expect(baselines).toHaveLength(1);
    expect(baselines[0]).toMatchObject({ y: 700, x0: 100 });
    expect(baselines[0].x1).toBeGreaterThan(160);
  });

  test("the page read one past the text cache's size evicts page 1 from it", async () => {
    const pages = await page.evaluate(() => window.korvia.TEXT_CACHE_PAGES + 1);
    await serveFixture(page, `many-${pages}.pdf`, manyPageFile(pages));
    const result = await page.evaluate(async (pages) => {
      const e = await window.korvia.openFixture(`many-${pages}.pdf`);
      const first = await e.getTextDetails(1);
      const second = await e.getTextDetails(2);
      for (let n = 3; n < pages; n++) await e.getTextDetails(n);
      const page1Kept = (await e.getTextDetails(1)) === first;
      await e.getTextDetails(pages);
      const page2Kept = (await e.getTextDetails(2)) === second;
      const again = await e.getTextDetails(1);
      return { page1Kept, page2Kept, page1Evicted: again !== first, text: again.pageText.text };
    }, pages);
    expect(result).toEqual({ page1Kept: true, page2Kept: true, page1Evicted: true, text: `Page 1 of ${pages}\n` });
  });

  test("the text is read in the background once page 1 is drawn and kept for the document's next opening", async () => {
    await serveFixture(page, "many-30.pdf", manyPageFile(30));
    const result = await page.evaluate(async () => {
      const k = window.korvia;
      const bytes = await k.fixture("many-30.pdf");
      const texts = new k.TextStore();

      // Only drawn: no page text is asked for.
      const first = k.createDocumentEngine({ texts });
      await first.open(k.recordingSource(bytes));
      await first.renderPage(1, 0.5, document.createElement("canvas")).promise;
      await first.whenTextRead();
      await first.close();

      // Opened again: every page's text is there without loading a page.
      const again = k.createDocumentEngine({ texts });
      await again.open(k.recordingSource(bytes));
      const loaded: number[] = [];
      const getPage = again.getPage.bind(again);
      again.getPage = (n: number) => {
        loaded.push(n);
        return getPage(n);
      };
      const kept = await Promise.all(Array.from({ length: 30 }, (_, i) => again.getTextContent(i + 1)));

      // Never drawn, with nothing kept: asking for a page reads the text all the same.
      const fresh = k.createDocumentEngine({ texts: new k.TextStore() });
      await fresh.open(k.recordingSource(bytes));
      const asked = await fresh.getTextContent(30);
      return { loaded, kept: kept.map((t) => t.text), asked: asked.text };
    });
    expect(result.loaded).toEqual([]);
    expect(result.kept).toEqual(Array.from({ length: 30 }, (_, i) => `Page ${i + 1} of 30\n`));
    expect(result.asked).toBe("Page 30 of 30\n");
  });
  test("a long document's text, read by two workers, gives every page its own text", async () => {
    await serveFixture(page, "many-300.pdf", manyPageFile(300));
    const texts = await page.evaluate(async () => {
      const k = window.korvia;
      const e = k.createDocumentEngine({ texts: new k.TextStore() });
      await e.open(k.recordingSource(await k.fixture("many-300.pdf")));
      const last = await e.getTextContent(300);
      await e.whenTextRead();
      const all = await Promise.all(Array.from({ length: 300 }, (_, i) => e.getTextContent(i + 1)));
      await e.close();
      return [last, ...all].map((t) => t.text);
    });
    expect(texts).toEqual(["Page 300 of 300\n", ...Array.from({ length: 300 }, (_, i) => `Page ${i + 1} of 300\n`)]);
  });

  test.each([
    { name: "starts with the background pass, once, and ends with the pass", fails: false, waits: false },
    { name: "starts at once when a page's text is waited for", fails: false, waits: true },
    { name: "that cannot start leaves every page to the document", fails: true, waits: false },
  ])("the second text worker $name", async ({ fails, waits }) => {
    await serveFixture(page, "many-300.pdf", manyPageFile(300));
    const result = await page.evaluate(async ({ fails, waits }) => {
      const k = window.korvia;
      const texts = new k.TextStore();
      const storedWhenAsked: number[] = [];
      const workers: { destroyed: boolean }[] = [];
      const e = k.createDocumentEngine({
        texts,
        textHelper: () => {
          storedWhenAsked.push(texts.bytes);
          if (fails) throw new Error("no second worker");
          const lease = k.leaseTextHelperWorker();
          workers.push(lease.worker);
          return lease;
        },
      });
      // Reads answer without a timer: the helper's own opening reads the file first, and a timer
      // there would let the document's first batch come back before the helper is asked for.
      await e.open(k.recordingSource(await k.fixture("many-300.pdf"), undefined, { answerAtOnce: true }));
      if (waits) await e.getTextContent(300);
      else await e.renderPage(1, 0.5, document.createElement("canvas")).promise;
      await e.whenTextRead();
      // The worker ends once the pass is over, with the document still open.
      for (let waited = 0; workers.some((w) => !w.destroyed) && waited < 10000; waited += 20) {
        await new Promise((r) => setTimeout(r, 20));
      }
      const ended = workers.every((w) => w.destroyed);
      const all = await Promise.all(Array.from({ length: 300 }, (_, i) => e.getTextContent(i + 1)));
      await e.close();
      return {
        asked: storedWhenAsked.length,
        readBefore: storedWhenAsked[0] > 0,
        workers: workers.length,
        ended,
        texts: all.map((t) => t.text),
      };
    }, { fails, waits });
    expect(result).toEqual({
      asked: 1,
      // What the document had read when the helper was asked for: nothing, the helper starting
      // with the pass, whether a picture or a page waited for started it.
      readBefore: false,
      workers: fails ? 0 : 1,
      ended: true,
      texts: Array.from({ length: 300 }, (_, i) => `Page ${i + 1} of 300\n`),
    });
  });

  test("the second text worker ends when the document closes while its pass runs", async () => {
    await serveFixture(page, "many-300.pdf", manyPageFile(300));
    const result = await page.evaluate(async () => {
      const k = window.korvia;
      const texts = new k.TextStore();
      const workers: { destroyed: boolean }[] = [];
      const e = k.createDocumentEngine({
        texts,
        textHelper: () => {
          const lease = k.leaseTextHelperWorker();
          workers.push(lease.worker);
          return lease;
        },
      });
      await e.open(k.recordingSource(await k.fixture("many-300.pdf")));
      await e.renderPage(1, 0.5, document.createElement("canvas")).promise;
      for (let waited = 0; workers.length === 0 && waited < 10000; waited += 5) {
        await new Promise((r) => setTimeout(r, 5));
      }
      let passOver = false;
      void e.whenTextRead().then(() => (passOver = true));
      await new Promise((r) => setTimeout(r, 0));
      const runningAtClose = !passOver;
      await e.close();
      for (let waited = 0; workers.some((w) => !w.destroyed) && waited < 10000; waited += 20) {
        await new Promise((r) => setTimeout(r, 20));
      }
      return { workers: workers.length, runningAtClose, ended: workers.every((w) => w.destroyed) };
    });
    expect(result).toEqual({ workers: 1, runningAtClose: true, ended: true });
  });

  test("batches sent to one opening at once come back in the order they were sent", async () => {
    await serveFixture(page, "many-1000.pdf", manyPageFile(1000));
    const order = await page.evaluate(async () => {
      const k = window.korvia;
      const bytes = await k.fixture("many-1000.pdf");
      // The first batch takes many slices of the worker's time; the second is one page.
      return k.pageTextsAnswerOrder(bytes, [Array.from({ length: 999 }, (_, i) => i), [999]]);
    });
    expect(order).toEqual([0, 1]);
  });

  test("the text helper worker lives while any document holds it", async () => {
    const result = await page.evaluate(() => {
      const k = window.korvia;
      const first = k.leaseTextHelperWorker();
      const second = k.leaseTextHelperWorker();
      const shared = first.worker === second.worker;
      first.release();
      first.release();
      const afterOne = second.worker.destroyed;
      second.release();
      const afterBoth = second.worker.destroyed;
      const next = k.leaseTextHelperWorker();
      const fresh = next.worker !== second.worker && !next.worker.destroyed;
      next.release();
      return { shared, afterOne, afterBoth, fresh };
    });
    expect(result).toEqual({ shared: true, afterOne: false, afterBoth: true, fresh: true });
  });

  test("the clean-up after a pause waits while the text pass reads, and comes once it is done", async () => {
    await serveFixture(page, "many-1000.pdf", manyPageFile(1000));
    const result = await page.evaluate(async () => {
      const k = window.korvia;
      const bytes = await k.fixture("many-1000.pdf");
      const idleMs = 50;
      const e = k.createDocumentEngine({ texts: new k.TextStore(), idleMs });
      await e.open(k.recordingSource(bytes));
      // Read off the page handle itself: asking the engine for the page counts as work.
      const handle = (await e.getPage(1)) as unknown as { _intentStates: Map<unknown, unknown> };
      const kept = () => handle._intentStates.size;
      const started = performance.now();
      await e.renderPage(1, 0.5, document.createElement("canvas")).promise;
      // Drawing page 1 started the pass; nothing else is asked while it reads 1000 pages.
      let keptWhileReading = kept();
      let polls = 0;
      const poll = setInterval(() => {
        polls += 1;
        keptWhileReading = Math.min(keptWhileReading, kept());
      }, 10);
      await e.whenTextRead();
      clearInterval(poll);
      const passMs = performance.now() - started;
      let keptAfterPause = kept();
      for (let waited = 0; keptAfterPause > 0 && waited < 10000; waited += 50) {
        await new Promise((r) => setTimeout(r, 50));
        keptAfterPause = kept();
      }
      await e.close();
      return { keptWhileReading, longEnough: passMs > 3 * idleMs && polls > 2, keptAfterPause };
    });
    expect(result).toEqual({ keptWhileReading: 1, longEnough: true, keptAfterPause: 0 });
  });
});

describe("pages of a page tree", () => {
  test.each([
    { order: [1, 2, 3, 4, 5], how: "in order" },
    { order: [5, 1, 3, 4, 2], how: "out of order" },
  ])("each page's text is its own, asked $how, through the pass and page by page", async ({ order }) => {
    await serveFixture(page, "mixed-tree.pdf", pageTreeFile([1, { node: [2, 3] }, 4, 5], 5));
    const texts = await page.evaluate(async (order) => {
      const k = window.korvia;
      const bytes = await k.fixture("mixed-tree.pdf");
      const passed = k.createDocumentEngine({ texts: new k.TextStore() });
      await passed.open(k.recordingSource(bytes));
      const single = k.createDocumentEngine({ texts: new k.TextStore() });
      await single.open(k.recordingSource(bytes));
      const out: string[] = [];
      for (const n of order) out.push((await passed.getTextContent(n)).text, (await single.getTextDetails(n)).pageText.text);
      return out;
    }, order);
    expect(texts).toEqual(order.flatMap((n) => [`Page ${n}\n`, `Page ${n}\n`]));
  });

  test("a page that cannot be loaded fails alone; the pages beside it in the batch give their text", async () => {
    const result = await page.evaluate(async () => {
      const k = window.korvia;
      const e = k.createDocumentEngine({ texts: new k.TextStore() });
      await e.open(k.recordingSource(await k.fixture("broken-page.pdf")));
      const texts = await Promise.all(
        [1, 2, 3].map((n) => e.getTextContent(n).then((t) => JSON.stringify(t), () => "failed")),
      );
      await e.whenTextRead();
      return texts;
    });
    expect(result).toEqual([JSON.stringify({ text: "", runs: [] }), JSON.stringify({ text: "", runs: [] }), "failed"]);
  });
});

/** Pages whose font dictionaries are written into their resources: Helvetica twice, then Courier. */
function directFontsFile(): string {
  const pb = new PdfBuilder();
  const pages = ["Helvetica", "Helvetica", "Courier"].map((font) => ({
    size: [200, 100] as [number, number],
    content: "BT /F1 12 Tf 20 50 Td (iiii) Tj ET",
    resources: `/Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /${font} /Encoding /WinAnsiEncoding >> >>`,
  }));
  const path = join(mkdtempSync(join(tmpdir(), "korvia-engine-")), "direct-fonts.pdf");
  writeFileSync(path, pb.build(buildDocument(pb, pages).catalog));
  return path;
}

test("a document opened for its text only reads a Type1 font's own encoding as one opened for drawing", async () => {
  await serveFixture(page, "swapped-type1.pdf", swappedType1File());
  const texts = await page.evaluate(async () => {
    const k = window.korvia;
    const bytes = await k.fixture("swapped-type1.pdf");
    return { drawing: await k.engineTexts(bytes, false, [0]), textOnly: await k.engineTexts(bytes, true, [0]) };
  });
  // Codes 97 and 98 name /beta and /alpha in the program's encoding (poppler reads the same).
  expect(texts).toEqual({ drawing: ["βα"], textOnly: ["βα"] });
});

test("fonts written into the pages: identical dictionaries share one loaded font, a different one gets its own", async () => {
  await serveFixture(page, "direct-fonts.pdf", directFontsFile());
  const items = await page.evaluate(async () => {
    const e = await window.korvia.openFixture("direct-fonts.pdf", undefined, { texts: new window.korvia.TextStore() });
    const out = [];
    for (const n of [1, 2, 3]) {
      const [item] = (await e.getTextDetails(n)).textItems;
      out.push({ str: item.str, font: item.fontName, width: Math.round(item.width * 1000) / 1000 });
    }
    await e.close();
    return out;
  });
  // Four i at 12 pt: Helvetica's are 222/1000 em wide, Courier's 600/1000.
  expect(items.map(({ str, width }) => ({ str, width }))).toEqual([
    { str: "iiii", width: 10.656 },
    { str: "iiii", width: 10.656 },
    { str: "iiii", width: 28.8 },
  ]);
  expect(items[1].font).toBe(items[0].font);
  expect(items[2].font).not.toBe(items[0].font);
});

/**
 * One page whose font name /F1 means two fonts: on the page Helvetica, in its form XObject a
 * Helvetica whose code 65 is /Z. The page switches between /F1 and /F2 (the /Z font) and back,
 * changes font inside q ... Q, draws the form and selects /F1 again after it; every line shows
 * code 65. Sizes differ where the same name and size would be skipped as no change.
 */
function fontNamesFile(): string {
  const pb = new PdfBuilder();
  const plain = pb.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  const z = pb.add(
    "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica " +
      "/Encoding << /Type /Encoding /BaseEncoding /WinAnsiEncoding /Differences [65 /Z] >> >>",
  );
  const form = pb.stream(
    `/Type /XObject /Subtype /Form /BBox [0 0 200 100] /Resources << /Font << /F1 ${z} 0 R >> >>`,
    "BT /F1 10 Tf 20 25 Td (A) Tj ET",
  );
  const content = [
    "BT /F1 12 Tf 20 85 Td (A) Tj /F2 12 Tf (A) Tj /F1 12 Tf (A) Tj ET",
    "q BT /F2 12 Tf 20 70 Td (A) Tj ET Q",
    "BT 20 55 Td (A) Tj ET",
    "/X1 Do",
    "BT /F1 11 Tf 20 10 Td (A) Tj ET",
  ].join("\n");
  const resources = `/Font << /F1 ${plain} 0 R /F2 ${z} 0 R >> /XObject << /X1 ${form} 0 R >>`;
  const path = join(mkdtempSync(join(tmpdir(), "korvia-engine-")), "font-names.pdf");
  writeFileSync(path, pb.build(buildDocument(pb, [{ size: [200, 100], content, resources }]).catalog));
  return path;
}

test("a font name selected again, restored by Q or given another font in a form reads with its own font", async () => {
  await serveFixture(page, "font-names.pdf", fontNamesFile());
  const [t] = await pageTexts("font-names.pdf", [1]);
  // Line by line: A, Z, A touching; Z inside q ... Q; A in /F1 again after Q; the form's /F1 is
  // the /Z font; the page's /F1 after the form is Helvetica again.
  expect(t.text).toBe("AZA\nZ\nA\nZ\nA\n");
});

// The text pass has each page's text built in the worker; it must be the text built from the items.
test.each([
  "actual-text.pdf",
  "arabic.pdf",
  "rotated-text.pdf",
  "hello-world.pdf",
  "outline.pdf",
  "broken-page.pdf",
  "producers/pango-cairo.pdf",
  "producers/wide-spaced-chromium.pdf",
])("%s: a page's text built in the worker is the one built from its items", async (file) => {
  const texts = await page.evaluate(async (file) => {
    const k = window.korvia;
    return k.builtAndItemTexts(await k.fixture(file));
  }, file);
  expect(texts.built).toEqual(texts.fromItems);
  expect(texts.sentBuilt).toBe(texts.built.filter((text) => typeof text !== "string").length);
  expect(texts.sentBuilt).toBeGreaterThan(0);
});

describe("page text from several producers", () => {
  const normal = (line: string) => line.normalize("NFKC").replace(/\p{M}/gu, "");
  const known = readFileSync(join(fixturesDir, "producers/lines.txt"), "utf8").trim().split("\n").map(normal);

  test.each(["pango-cairo", "chromium", "poppler-cairo"])("%s", async (producer) => {
    const [text] = await pageTexts(`producers/${producer}.pdf`, [1]);
    expect(text.text.trim().split("\n").map(normal)).toEqual(known);
  });

  // 0.12 em between letters (under half the font's space) and 0.2 em (over half of it, under 0.4
  // of the letters' advance): no spaces inside words or before punctuation, word gaps kept.
  const spaced = readFileSync(join(fixturesDir, "producers/spaced-lines.txt"), "utf8").trim().split("\n");
  test.each(["spaced", "wide-spaced"].flatMap((set) => ["pango-cairo", "chromium", "poppler-cairo"].map((producer) => `${set}-${producer}`)))(
    "%s",
    async (file) => {
      const [text] = await pageTexts(`producers/${file}.pdf`, [1]);
      expect(text.text.trim().split("\n").filter((line) => line !== "")).toEqual(spaced);
    },
  );
});

describe("text layer", () => {
  async function layer(file: string, n: number, scale = 1) {
    return page.evaluate(
      async ({ file, n, scale }) => {
        const e = await window.korvia.openFixture(file);
        const stage = document.getElementById("stage")!;
        const container = document.createElement("div");
        stage.replaceChildren(container);
        const size = e.getPageSize(n);
        stage.style.width = `${size.width * scale}px`;
        stage.style.height = `${size.height * scale}px`;
        const task = e.renderTextLayer(n, scale, container);
        await task.promise;
        const selection = getSelection()!;
        selection.selectAllChildren(container);
        const copied = selection.toString();
        selection.removeAllRanges();
        const children = [...container.children].map((el) => ({
          tag: el.tagName,
          text: el.textContent,
          role: el.getAttribute("role"),
          cls: el.className,
        }));
        const elements = task.runElements.map((el) => {
          if (!el) return null;
          const box = el.getBoundingClientRect();
          return {
            text: el.textContent,
            dir: el.dir,
            positions: (el as HTMLElement & { charPositions?: number[] }).charPositions ?? null,
            box: [box.left, box.top, box.width, box.height],
          };
        });
        return { children, elements, copied };
      },
      { file, n, scale },
    );
  }

  test("elements follow the logical reading order and copy in that order", async () => {
    const result = await layer("arabic.pdf", 2);
    const texts = result.children.map((c) => c.text);
    expect(texts.filter((t) => t !== "")).toEqual(["مرحبا", " ", "PDF", " ", "كتاب"]);
    expect(result.children.at(-2)).toMatchObject({ tag: "BR", role: "presentation" });
    expect(result.children.at(-1)).toMatchObject({ cls: "endOfContent" });
    expect(result.copied.replace(/\s+/g, " ").trim()).toBe("مرحبا PDF كتاب");
    expect(result.elements.every((el) => el === null || el.dir === "auto")).toBe(true);
  });

  test("each element covers its item's glyphs and carries character positions", async () => {
    const result = await layer("hello-world.pdf", 1, 2);
    const hello = result.elements[0]!;
    expect(hello.text).toBe("Hello");
    // Helvetica "Hello" at 12 points: H 722, e 556, l 222, l 222, o 556 thousandths.
    const edges = [0, 722, 1278, 1500, 1722, 2278].map((w) => 100 + (w * 12) / 1000);
    const expected = edges.slice(0, 5).flatMap((x, i) => [x, edges[i + 1]]);
    expect(hello.positions).toHaveLength(10);
    hello.positions!.forEach((p, i) => expect(p).toBeCloseTo(expected[i], 2));
    const [left, top, width, height] = hello.box;
    expect(left).toBeCloseTo(200, 0);
    expect(width).toBeCloseTo(2 * 27.336, 0);
    expect(top + height).toBeGreaterThan(2 * (800 - 700) - 6);
    expect(top).toBeLessThan(2 * (800 - 700 - 12) + 6);
  });

  test("ActualText elements carry the replacement and no positions", async () => {
    const result = await layer("actual-text.pdf", 1);
    expect(result.elements.map((el) => el?.text)).toEqual(["", "مرحبا", ""]);
    expect(result.elements[1]!.positions).toBeNull();
    expect(result.children.filter((c) => c.tag === "SPAN").map((c) => c.text)).toEqual(["مرحبا"]);
  });
});

describe("search, outline and info", () => {
  test("a search of the engine's text reports every page and can be aborted", async () => {
    const result = await page.evaluate(async () => {
      const e = await window.korvia.openDocumentFixture("hello-world.pdf");
      const seen: [number, number][] = [];
      const matches = await e.search("world", { onPageResults: (p, m) => seen.push([p, m.length]) });
      const none = await e.search("World", { caseSensitive: true, onPageResults: () => {} });
      const lower = await e.search("world", { caseSensitive: true });
      const controller = new AbortController();
      controller.abort();
      const aborted = await e.search("x", { signal: controller.signal }).catch((err: Error) => [err.name, err.message]);
      return { matches, seen, none: none.length, lower, aborted };
    });
    expect(result).toEqual({
      matches: [
        { page: 1, start: 6, end: 11 },
        { page: 2, start: 5, end: 10 },
      ],
      seen: [
        [1, 1],
        [2, 1],
      ],
      none: 2,
      lower: [],
      aborted: ["AbortError", "Search aborted"],
    });
  });

  test("the outline resolves direct and named destinations; a missing name gives null", async () => {
    const outline = await page.evaluate(async () => (await window.korvia.openFixture("outline.pdf")).getOutline());
    expect(outline).toEqual([
      { title: "Chapter 1", page: 1, children: [{ title: "Section 1.1", page: 2, children: [] }] },
      { title: "Chapter 2", page: 3, children: [] },
      { title: "Missing", page: null, children: [] },
    ]);
    const empty = await page.evaluate(async () => (await window.korvia.openFixture("hello-world.pdf")).getOutline());
    expect(empty).toEqual([]);
  });

  test.each([
    { file: "hello-world.pdf", info: { encrypted: false, hasSignatures: false } },
    { file: "signed-form.pdf", info: { encrypted: false, hasSignatures: true } },
  ])("info of $file", async ({ file, info }) => {
    expect(await page.evaluate(async (f) => (await window.korvia.openFixture(f)).getInfo(), file)).toEqual(info);
  });
});
