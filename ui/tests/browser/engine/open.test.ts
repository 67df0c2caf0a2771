import { afterAll, beforeAll, describe, expect, test } from "vitest";
import type { Browser, Page } from "playwright-core";
import { launchBrowser } from "../harness";
import {
  damagedManyPageFile,
  farContentFile,
  manyPageFile,
  openEnginePage,
  payloadFile,
  pageTreeFile,
  serveFixture,
  xrefFormFile,
  type Kid,
  type KorviaHarness,
  type ManyPageDamage,
  type XRefForm,
} from "./helpers";

declare const window: Window & { korvia: KorviaHarness };

let browser: Browser;
let page: Page;
beforeAll(async () => {
  browser = await launchBrowser();
  page = await openEnginePage(browser);
  await serveFixture(page, "many.pdf", manyPageFile(2001));
  await serveFixture(page, "many-8001.pdf", manyPageFile(8001));
  await serveFixture(page, "payload.pdf", payloadFile(20 << 20));
  await serveFixture(page, "far.pdf", farContentFile());
});
afterAll(async () => {
  await browser?.close();
});

describe("opening", () => {
  test.each([
    {
      name: "a password-protected file without a password",
      password: undefined,
      error: { name: "PasswordRequiredError", message: "This document is password protected.", incorrect: false },
    },
    {
      name: "a wrong password",
      password: "guess",
      error: { name: "PasswordRequiredError", message: "Incorrect password.", incorrect: true },
    },
  ])("$name", async ({ password, error }) => {
    const result = await page.evaluate(async (pw) => {
      try {
        await window.korvia.openFixture("encrypted.pdf", pw);
        return null;
      } catch (err) {
        return window.korvia.errorOf(err);
      }
    }, password);
    expect(result).toEqual(error);
  });

  test("the right password opens the file and it reports encryption", async () => {
    const result = await page.evaluate(async () => {
      const e = await window.korvia.openFixture("encrypted.pdf", "secret");
      return { count: e.pageCount, info: await e.getInfo(), text: (await e.getTextContent(1)).text };
    });
    expect(result).toEqual({ count: 2, info: { encrypted: true, hasSignatures: false }, text: "Hello World\n" });
  });

  test.each([
    { name: "bytes that are not a PDF", bytes: "just some text, not a document" },
    { name: "an empty file", bytes: "" },
  ])("$name", async ({ bytes }) => {
    const result = await page.evaluate(async (text) => {
      const k = window.korvia;
      const e = k.createDocumentEngine();
      try {
        await e.open(await k.memoryFileSource(new TextEncoder().encode(text), "x.pdf"));
        return null;
      } catch (err) {
        return { ...k.errorOf(err), isClass: err instanceof k.InvalidDocumentError, count: e.pageCount };
      }
    }, bytes);
    expect(result).toEqual({
      name: "InvalidDocumentError",
      message: "This file is not a valid PDF, or it is damaged.",
      incorrect: undefined,
      isClass: true,
      count: 0,
    });
  });

  // Opening checks the last page /Count promises; a flat tree whose count matches its kids takes a
  // short way there, and every other tree must still end up with the pages it really holds.
  test.each<{ name: string; kids: Kid[]; count: number; texts: string[] }>([
    { name: "a flat tree", kids: [1, 2, 3], count: 3, texts: ["Page 1", "Page 2", "Page 3"] },
    { name: "a flat tree counting more pages than it has", kids: [1, 2, 3], count: 5, texts: ["Page 1", "Page 2", "Page 3"] },
    { name: "a last kid that is a node", kids: [1, { node: [2] }], count: 2, texts: ["Page 1", "Page 2"] },
    { name: "a last kid that is an empty node", kids: [1, { node: [] }], count: 2, texts: ["Page 1"] },
    { name: "a node before the last kid", kids: [{ node: [1, 2] }, 3], count: 2, texts: ["Page 1", "Page 2"] },
  ])("$name opens with the pages its tree holds", async ({ kids, count, texts }) => {
    await serveFixture(page, "tree.pdf", pageTreeFile(kids, count));
    const result = await page.evaluate(async () => {
      const e = await window.korvia.openFixture("tree.pdf");
      const pages = Array.from({ length: e.pageCount }, (_, i) => i + 1);
      const texts = await Promise.all(pages.map(async (n) => (await e.getTextContent(n)).text.trim()));
      await e.close();
      return texts;
    });
    expect(result).toEqual(texts);
  });

  test("a page that cannot be loaded keeps the size of the page before it; the others get theirs", async () => {
    const result = await page.evaluate(async () => {
      const e = await window.korvia.openFixture("broken-page.pdf");
      const provisional = [1, 2, 3].map((n) => e.getPageSize(n));
      await e.whenPageSizesKnown();
      const final = [1, 2, 3].map((n) => e.getPageSize(n));
      const page3 = await e.getPage(3).then(
        () => "loaded",
        (err: Error) => err.message,
      );
      return { count: e.pageCount, provisional, final, page3 };
    });
    expect(result.count).toBe(3);
    expect(result.provisional).toEqual(Array(3).fill({ width: 300, height: 400 }));
    expect(result.final).toEqual([
      { width: 300, height: 400 },
      { width: 500, height: 200 },
      { width: 500, height: 200 },
    ]);
    expect(result.page3).not.toBe("loaded");
  });

  test("a page loaded before the measuring pass brings its size at once; pages after it are estimated from it", async () => {
    const result = await page.evaluate(async () => {
      const e = await window.korvia.openFixture("broken-page.pdf");
      let sizesKnown = false;
      void e.whenPageSizesKnown().then(() => (sizesKnown = true));
      const heard = new Promise<void>((resolve) => e.onPageSizes(resolve));
      await e.getPage(2);
      await heard;
      const sizes = [1, 2, 3].map((n) => e.getPageSize(n));
      await e.close();
      return { sizes, sizesKnown };
    });
    // No page was drawn, so the measuring pass has not run: page 2 was measured on its own.
    expect(result).toEqual({
      sizes: [
        { width: 300, height: 400 },
        { width: 500, height: 200 },
        { width: 500, height: 200 },
      ],
      sizesKnown: false,
    });
  });

  test("page operations check the page number and whether a document is open", async () => {
    const result = await page.evaluate(async () => {
      const k = window.korvia;
      const message = (f: () => unknown) => {
        try {
          f();
          return "no error";
        } catch (err) {
          return `${(err as Error).name}: ${(err as Error).message}`;
        }
      };
      const fresh = k.createDocumentEngine();
      const e = await k.openFixture("hello-world.pdf");
      const out = {
        fresh: [fresh.pageCount, message(() => fresh.getPageSize(1))],
        missing: message(() => e.getPageSize(3)),
        freshText: await fresh.getTextContent(1).catch((err: Error) => err.message),
        sizesOfFresh: await Promise.race([fresh.whenPageSizesKnown().then(() => "settled"), new Promise((r) => setTimeout(() => r("pending"), 50))]),
      };
      await e.close();
      return { ...out, closed: [e.pageCount, message(() => e.getPageSize(1))], reopen: await e.open(await k.memoryFileSource(new Uint8Array(), "a")).catch((err: Error) => err.message) };
    });
    expect(result).toEqual({
      fresh: [0, "Error: No document is open."],
      missing: "RangeError: No page 3",
      freshText: "No document is open.",
      sizesOfFresh: "settled",
      closed: [0, "Error: No document is open."],
      reopen: "This engine has already opened a document.",
    });
  });

  test("the file is read in ranges of whole 256 KiB chunks, the first MiB up front", async () => {
    const reads = await page.evaluate(async () => {
      const k = window.korvia;
      const source = k.recordingSource(await k.fixture("many-8001.pdf"));
      const e = k.createDocumentEngine();
      await e.open(source);
      const atOpen = source.reads.length;
      await e.whenPageSizesKnown();
      return { first: source.reads[0], atOpen, all: source.reads, size: source.size };
    });
    expect(reads.size).toBeGreaterThan(2 * 1048576);
    expect(reads.first).toEqual([0, 1048576]);
    for (const [start, end] of reads.all) {
      expect(start % 262144).toBe(0);
      expect(end === reads.size || (end - start) % 262144 === 0).toBe(true);
    }
  });

  test("the other pages are measured and drawn only once page 1 is drawn and its frame, waited for once, has passed", async () => {
    const result = await page.evaluate(async () => {
      const k = window.korvia;
      const e = k.createDocumentEngine();
      await e.open(k.recordingSource(await k.fixture("many.pdf")));
      const loaded: number[] = [];
      const getPage = e.getPage.bind(e);
      e.getPage = (n: number) => {
        loaded.push(n);
        return getPage(n);
      };
      await new Promise((r) => setTimeout(r, 0));
      // The launch's own mark of that frame is taken already, so only the engine's waits count.
      performance.mark("korvia-page-frame");
      let framesAsked = 0;
      const requestFrame = window.requestAnimationFrame;
      window.requestAnimationFrame = (callback) => {
        framesAsked += 1;
        return requestFrame.call(window, callback);
      };
      const first = e.renderPage(1, 0.25, document.createElement("canvas")).promise;
      const second = e.renderPage(2, 0.25, document.createElement("canvas")).promise;
      await first;
      window.requestAnimationFrame = requestFrame;
      const beforeDrawn = [...loaded];
      // The frame that shows page 1: its callbacks run before the engine's work after it.
      await new Promise((r) => requestAnimationFrame(r));
      const inFrame = [...loaded];
      await second;
      await e.whenPageSizesKnown();
      return { beforeDrawn, inFrame, framesAsked, measured: new Set(loaded).size, count: e.pageCount };
    });
    // Drawing page 1 waits for no frame; after it, one wait serves the text pass and the other
    // pages alike.
    expect(result.framesAsked).toBe(1);
    // Page 1 alone: the background text pass reads its pages through the worker's batch message,
    // not through page objects; measuring at once would have asked for the first 64 pages, and
    // drawing page 2 for page 2.
    expect(new Set(result.beforeDrawn)).toEqual(new Set([1]));
    expect(new Set(result.inFrame)).toEqual(new Set([1]));
    expect(result.measured).toBe(result.count);
  });

  test("a failed range read fails the open with an error instead of waiting", async () => {
    const result = await page.evaluate(async () => {
      const k = window.korvia;
      // Past the first MiB: the last range, read with the first, fails.
      const source = k.recordingSource(await k.fixture("many-8001.pdf"), (start) => start > 0);
      const e = k.createDocumentEngine();
      return e.open(source).then(
        () => "opened",
        (err) => k.errorOf(err),
      );
    });
    expect(result).toMatchObject({ name: "InvalidDocumentError" });
    expect((result as { message: string }).message).toMatch(/^The document could not be opened: /);
  });

  test.each([
    { form: "short lines", texts: ["Page 1\n", "Page 2\n"] },
    { form: "update", texts: ["Updated 1\n", "Page 2\n"] },
    { form: "hybrid", texts: ["Page 1\n", "Page 2\n"] },
  ] as { form: XRefForm; texts: string[] }[])("a file whose cross-reference data has $form opens with its pages' texts", async ({ form, texts }) => {
    const name = `xref-${form.replace(" ", "-")}.pdf`;
    await serveFixture(page, name, xrefFormFile(form));
    const result = await page.evaluate(async (fixture) => {
      const e = await window.korvia.openFixture(fixture);
      const read = [(await e.getTextContent(1)).text, (await e.getTextContent(2)).text];
      await e.close();
      return read;
    }, name);
    expect(result).toEqual(texts);
  });

  // A damaged or unusual cross-reference table or page list sends the engine down its recovery
  // paths; every page must still be found where it is, with the page count the file really has.
  test.each<{ damage: ManyPageDamage; count: number }>([
    { damage: "page 1 offset wrong", count: 2001 },
    { damage: "short table line", count: 2001 },
    { damage: "kids with a comment", count: 2001 },
    { damage: "count one short", count: 2000 },
  ])("a 2001-page file with $damage opens with its pages' texts", async ({ damage, count }) => {
    await serveFixture(page, "damaged.pdf", damagedManyPageFile(2001, damage));
    const result = await page.evaluate(async () => {
      const e = await window.korvia.openFixture("damaged.pdf");
      const last = e.pageCount;
      const texts = [];
      for (const n of [1, 2, 1500, last]) texts.push((await e.getTextContent(n)).text.trim());
      await e.close();
      return { count: last, texts };
    });
    expect(result).toEqual({
      count,
      texts: ["Page 1 of 2001", "Page 2 of 2001", "Page 1500 of 2001", `Page ${count} of 2001`],
    });
  });

  test("page 1 of a 2001-page file is drawn from the first range alone, with no read of its own", async () => {
    const result = await page.evaluate(async () => {
      const k = window.korvia;
      const source = k.recordingSource(await k.fixture("many.pdf"));
      const e = k.createDocumentEngine();
      await e.open(source);
      const canvas = document.createElement("canvas");
      await e.renderPage(1, 1, canvas).promise;
      return { reads: [...source.reads], size: source.size, ink: k.pixelStats(canvas).other };
    });
    // About 0.7 MB: page 1's content, the last page and the cross-reference table lie past the
    // first 256 KiB, yet all within the first MiB.
    expect(result.size).toBeGreaterThan(2 * 262144);
    expect(result.size).toBeLessThan(1048576);
    expect(result.reads).toEqual([[0, result.size]]);
    expect(result.ink).toBeGreaterThan(0);
  });

  test("a failed range read fails the text request; a later request reads it again", async () => {
    const result = await page.evaluate(async () => {
      const k = window.korvia;
      const bytes = await k.fixture("far.pdf");
      // Page 2's content lies 6 MiB into the file, where opening reads nothing; any read that
      // covers it fails while `failing` is set.
      const at = new TextDecoder("latin1").decode(bytes).indexOf("(Page 2)");
      let failing = true;
      const source = k.recordingSource(bytes, (start, end) => failing && start <= at && end > at);
      const e = k.createDocumentEngine();
      await e.open(source);
      const first = await e.getTextContent(2).then(
        (t) => `text ${t.text}`,
        (err: Error) => `error ${err.message}`,
      );
      failing = false;
      const second = await e.getTextContent(2).then(
        (t) => t.text,
        (err: Error) => `error ${err.message}`,
      );
      return { first, second, at };
    });
    expect(result.at).toBeGreaterThan(6 << 20);
    expect(result.first).toMatch(/^error Read failed at \d+$/);
    expect(result.second).toBe("Page 2\n");
  });

  test("range buffers the worker is done with are filled again for later ranges of the same length", async () => {
    const result = await page.evaluate(async () => {
      const { engine, reads, whole } = await window.korvia.openRecorded("payload.pdf", "reuse");
      await whole;
      return { text: (await engine.getTextContent(1)).text, reads };
    });
    expect(result.text).toBe("Payload\n");
    const refilled = result.reads.filter((r) => r.into !== null);
    expect(refilled.length).toBeGreaterThan(0);
    for (const r of refilled) expect(r.into).toBe(r.end - r.start);
  });

  test("the worker's copy of a file read through refilled range buffers is the file, byte for byte", async () => {
    // 20 MiB of random payload: a range holding another range's bytes, or a buffer refilled before
    // the worker took its bytes, shows as a difference.
    const result = await page.evaluate(() => window.korvia.engineCopyOf("payload.pdf"));
    expect(result.size).toBeGreaterThan(20 << 20);
    expect(result.differs).toBe(-1);
    expect(result.refilled).toBeGreaterThan(0);
  });

  test("the rest of the file is fetched in runs of missing chunks, not chunk by chunk", async () => {
    const result = await page.evaluate(async () => {
      const { engine, reads, size, whole } = await window.korvia.openRecorded("many-8001.pdf", "ahead");
      await whole;
      return { reads: reads.map((r): [number, number] => [r.start, r.end]), size, text: (await engine.getTextContent(8000)).text };
    });
    // About 2.9 MB: 12 chunks of 256 KiB, so every run of missing chunks fits in one 4 MiB read.
    expect(Math.ceil(result.size / 262144)).toBe(12);
    expect(result.text).toBe("Page 8000 of 8001\n");
    const sorted = [...result.reads].sort((a, b) => a[0] - b[0]);
    let at = 0;
    for (const [start, end] of sorted) {
      expect(start).toBeLessThanOrEqual(at); // none left out
      expect(end - start).toBeLessThanOrEqual(4194304);
      at = Math.max(at, end);
    }
    expect(at).toBe(result.size);
    // Chunk by chunk, each background read would begin where the one before it ended.
    for (let i = 1; i < result.reads.length; i++) expect(result.reads[i][0]).not.toBe(result.reads[i - 1][1]);
  });

  test("opening a file of many chunks and fetching the rest in the background reads each byte once", async () => {
    const result = await page.evaluate(async () => {
      const { engine, reads, size, whole } = await window.korvia.openRecorded("payload.pdf", "once");
      await whole;
      // Once the last range has been handed to the worker (a task later), a round trip to the worker
      // comes back after any range it asked for on taking it.
      await new Promise((resolve) => setTimeout(resolve, 0));
      await engine.getTextContent(1);
      return { reads: reads.map((r): [number, number] => [r.start, r.end]), size };
    });
    // 20 MiB and a little: more than 80 chunks of 256 KiB.
    expect(result.size).toBeGreaterThan(80 * 262144);
    expect(result.reads.filter(([start]) => start === 0)).toEqual([[0, 1048576]]);
    const sorted = [...result.reads].sort((a, b) => a[0] - b[0]);
    let at = 0;
    for (const [start, end] of sorted) {
      expect(start).toBe(at); // neither read twice nor left out
      at = end;
    }
    expect(at).toBe(result.size);
  });

  test("a short read, as from a file changed on disk, fails the request with a message that says so", async () => {
    const result = await page.evaluate(async () => {
      const k = window.korvia;
      const bytes = await k.fixture("far.pdf");
      // The read that covers page 2's content comes back short, as when the file shrank on disk
      // meanwhile.
      const at = new TextDecoder("latin1").decode(bytes).indexOf("(Page 2)");
      const e = k.createDocumentEngine();
      await e.open({
        name: "far.pdf",
        size: bytes.length,
        key: "cut",
        readRange: async (start, end) => bytes.slice(start, start <= at && end > at ? start + 1000 : end),
      });
      return e.getTextContent(2).then(
        (t) => `text ${t.text}`,
        (err: Error) => err.message,
      );
    });
    expect(result).toMatch(/^The file changed while it was being read \(1000 of \d+ bytes at \d+\)\.$/);
  });
});
