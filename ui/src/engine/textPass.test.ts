import { describe, expect, test } from "vitest";
import { TextPass, TextPassStoppedError, type TextPassPacing } from "./textPass";
import { TextStore } from "./textStore";
import type { PageText } from "./types";

const textOf = (n: number): PageText => ({ text: `page ${n}\n`, runs: [{ str: `page ${n}`, start: 0 }] });

// Small numbers, so every step of the pacing shows in a few pages.
const PACING: TextPassPacing = { background: 2, first: 1, largest: 4, inFlight: 2 };

/** A loader whose batches the test settles by hand, recording the batches asked for. */
function manualLoader() {
  const asked: number[][] = [];
  const pending: { pages: readonly number[]; resolve: (t: (PageText | Error)[]) => void; reject: (e: unknown) => void }[] = [];
  const take = (first: number) => {
    const k = pending.findIndex((b) => b.pages[0] === first);
    if (k < 0) throw new Error(`no batch starts with page ${first}`);
    return pending.splice(k, 1)[0];
  };
  return {
    asked,
    inFlight: () => pending.map((b) => [...b.pages]),
    load: (pages: readonly number[]) =>
      new Promise<(PageText | Error)[]>((resolve, reject) => {
        asked.push([...pages]);
        pending.push({ pages, resolve, reject });
      }),
    /** Settles the batch that starts with `first`; pages in `broken` answer an error. */
    finish(first: number, broken: readonly number[] = []) {
      const batch = take(first);
      batch.resolve(batch.pages.map((n) => (broken.includes(n) ? new Error(`page ${n} is broken`) : textOf(n))));
    },
    fail(first: number) {
      take(first).reject(new Error("the worker went away"));
    },
  };
}

const tick = () => new Promise((resolve) => setTimeout(resolve, 0));
const range = (from: number, to: number) => Array.from({ length: to - from + 1 }, (_, k) => from + k);

describe("TextPass", () => {
  test("nobody waiting: one background batch at a time, every page once, in order", async () => {
    const texts = new TextStore().documentTexts("doc", 5);
    const loader = manualLoader();
    const pass = new TextPass(texts, loader.load, PACING);
    pass.start();
    pass.start();
    expect(loader.inFlight()).toEqual([[1, 2]]);
    for (const first of [1, 3, 5]) {
      loader.finish(first);
      await tick();
    }
    await pass.done;
    expect(loader.asked).toEqual([[1, 2], [3, 4], [5]]);
    expect(texts.complete).toBe(true);
    expect(texts.get(4)?.text).toBe("page 4\n");
  });

  test("someone waiting: the asked page first, then batches that double, several in flight", async () => {
    const texts = new TextStore().documentTexts("doc", 20);
    const loader = manualLoader();
    const pass = new TextPass(texts, loader.load, PACING);
    const fifth = pass.text(5);
    const eighteenth = pass.text(18);
    // Sizes 1, 2 and 4: the asked page alone, the next pages, then page 18 ahead of the rest in
    // the one batch more that a page asked for may take.
    expect(loader.inFlight()).toEqual([[5], [1, 2], [18, 3, 4, 6]]);
    loader.finish(5);
    expect((await fifth).text).toBe("page 5\n");
    await tick();
    // Page 18 still waits and two batches are in flight: nothing more is asked.
    expect(loader.inFlight()).toEqual([[1, 2], [18, 3, 4, 6]]);
    loader.finish(18);
    expect((await eighteenth).text).toBe("page 18\n");
    await tick();
    // The batch that answered a waiter is followed at the same pace (a search asks for its next
    // page only after that answer): one more of the largest size.
    expect(loader.inFlight()).toEqual([[1, 2], [7, 8, 9, 10]]);
    loader.finish(1);
    await tick();
    // Nobody waits any more: one batch at a time, of the background size.
    expect(loader.inFlight()).toEqual([[7, 8, 9, 10]]);
    loader.finish(7);
    await tick();
    expect(loader.inFlight()).toEqual([[11, 12]]);
  });

  test("a reader asking page after page keeps the batches growing", async () => {
    const texts = new TextStore().documentTexts("doc", 40);
    const loader = manualLoader();
    const pass = new TextPass(texts, loader.load, { ...PACING, largest: 8 });
    // Like a search: the next page is asked for once the one before it has come.
    const read = (async () => {
      for (let n = 1; n <= 40; n++) await pass.text(n);
    })();
    for (const first of [1, 2, 4, 8, 16, 24, 32, 40]) {
      await tick();
      loader.finish(first);
    }
    await read;
    expect(loader.asked).toEqual([[1], [2, 3], [4, 5, 6, 7], range(8, 15), range(16, 23), range(24, 31), range(32, 39), [40]]);
  });

  test("a helper's lane takes the next pages as it has room, at full pace, not waiting for the first", async () => {
    const texts = new TextStore().documentTexts("doc", 8);
    const own = manualLoader();
    const helper = manualLoader();
    const pass = new TextPass(texts, own.load, PACING);
    pass.start();
    pass.addLane(helper.load);
    // Nobody waits: the document's own worker has one background batch, the helper two of that size.
    expect([own.inFlight(), helper.inFlight()]).toEqual([[[1, 2]], [[3, 4], [5, 6]]]);
    helper.finish(3);
    await tick();
    expect(helper.inFlight()).toEqual([[5, 6], [7, 8]]);
    helper.finish(5);
    await tick();
    helper.finish(7);
    await tick();
    // The first lane is still on its first batch; the helper read the rest meanwhile.
    expect([own.inFlight(), helper.inFlight()]).toEqual([[[1, 2]], []]);
    expect(texts.complete).toBe(false);
    own.finish(1);
    await pass.done;
    expect(texts.complete).toBe(true);
    expect([own.asked, helper.asked]).toEqual([[[1, 2]], [[3, 4], [5, 6], [7, 8]]]);
  });

  test("a helper's lane whose batch fails leaves, and its pages are read by the first", async () => {
    const texts = new TextStore().documentTexts("doc", 6);
    const own = manualLoader();
    const helper = manualLoader();
    const pass = new TextPass(texts, own.load, PACING);
    pass.start();
    pass.addLane(helper.load);
    const fourth = pass.text(4);
    // Page 4 is already in the helper's batch, so it is not asked for again.
    expect([own.inFlight(), helper.inFlight()]).toEqual([[[1, 2]], [[3, 4], [5, 6]]]);
    helper.fail(3);
    await tick();
    // Someone waits for page 4: the failed batch's pages go to the document's own worker at once.
    expect(own.inFlight()).toEqual([[1, 2], [3], [4]]);
    own.finish(4);
    expect((await fourth).text).toBe("page 4\n");
    helper.fail(5);
    await tick();
    // Nobody waits: pages 5 and 6 wait for the document's own worker to have room at its background pace.
    expect(own.inFlight()).toEqual([[1, 2], [3]]);
    own.finish(1);
    own.finish(3);
    await tick();
    expect(own.inFlight()).toEqual([[5, 6]]);
    own.finish(5);
    await pass.done;
    expect([1, 2, 3, 4, 5, 6].map((n) => texts.get(n)?.text)).toEqual([1, 2, 3, 4, 5, 6].map((n) => `page ${n}\n`));
    expect(helper.asked).toEqual([[3, 4], [5, 6]]);
  });

  test("a page asked for while full batches are in flight goes in one batch more", async () => {
    const texts = new TextStore().documentTexts("doc", 30);
    const loader = manualLoader();
    const pass = new TextPass(texts, loader.load, PACING);
    const first = pass.text(1);
    expect(loader.inFlight()).toEqual([[1], [2, 3]]);
    const last = pass.text(30);
    expect(loader.inFlight()).toEqual([[1], [2, 3], [30, 4, 5, 6]]);
    const second = pass.text(2);
    expect(loader.inFlight()).toHaveLength(3);
    loader.finish(2);
    expect((await second).text).toBe("page 2\n");
    loader.finish(30);
    loader.finish(1);
    expect((await Promise.all([first, last])).map((t) => t.text)).toEqual(["page 1\n", "page 30\n"]);
  });

  test("pages already kept are not read again, and asking starts the pass", async () => {
    const store = new TextStore();
    const texts = store.documentTexts("doc", 3);
    texts.put(2, textOf(2));
    const loader = manualLoader();
    const pass = new TextPass(texts, loader.load, PACING);
    expect((await pass.text(2)).text).toBe("page 2\n");
    expect(loader.asked).toEqual([]);
    const third = pass.text(3);
    expect(loader.inFlight()).toEqual([[3], [1]]);
    loader.finish(3);
    loader.finish(1);
    await third;
    await pass.done;
    expect(loader.asked).toEqual([[3], [1]]);
  });

  test("a page that answers an error, or a batch that fails, rejects those pages only; the pass goes on", async () => {
    const texts = new TextStore().documentTexts("doc", 5);
    const loader = manualLoader();
    const pass = new TextPass(texts, loader.load, { ...PACING, first: 2 });
    const pages = [1, 2, 3, 4, 5].map((n) => pass.text(n).then((t) => t.text, (e: Error) => e.message));
    expect(loader.inFlight()).toEqual([[1, 2], [3, 4, 5]]);
    loader.finish(1, [2]);
    loader.fail(3);
    expect(await Promise.all(pages)).toEqual(["page 1\n", "page 2 is broken", ...Array(3).fill("the worker went away")]);
    await pass.done;
    await expect(pass.text(2)).rejects.toThrow("The text of page 2 could not be read.");
    expect([1, 2, 3].map((n) => texts.get(n)?.text)).toEqual(["page 1\n", undefined, undefined]);
    expect(loader.asked).toEqual([[1, 2], [3, 4, 5]]);
  });

  test("stop rejects the callers waiting and asks for nothing more", async () => {
    const texts = new TextStore().documentTexts("doc", 4);
    const loader = manualLoader();
    const pass = new TextPass(texts, loader.load, PACING);
    const waiting = pass.text(3);
    pass.stop();
    await expect(waiting).rejects.toBeInstanceOf(TextPassStoppedError);
    await expect(pass.text(4)).rejects.toBeInstanceOf(TextPassStoppedError);
    loader.finish(3);
    loader.finish(1);
    await pass.done;
    expect(loader.asked).toEqual([[3], [1, 2]]);
    expect(texts.get(3)).toBeUndefined();
  });

  test("a store out of room hands out the pages of the batch, keeps what fits and ends the pass", async () => {
    // Room for exactly one page of this size (64 + 14 + 48 + 12 bytes).
    const texts = new TextStore(140).documentTexts("doc", 6);
    const loader = manualLoader();
    const pass = new TextPass(texts, loader.load, { ...PACING, first: 3 });
    const pages = [1, 2, 3].map((n) => pass.text(n));
    loader.finish(1);
    expect((await Promise.all(pages)).map((t) => t.text)).toEqual(["page 1\n", "page 2\n", "page 3\n"]);
    await pass.done;
    expect(pass.stopped).toBe(true);
    expect([1, 2].map((n) => texts.get(n)?.text)).toEqual(["page 1\n", undefined]);
    expect(loader.asked).toEqual([[1, 2, 3], [4, 5, 6]]);
  });
});
