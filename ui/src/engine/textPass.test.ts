import { describe, expect, test } from "vitest";
import { TextPass, TextPassStoppedError } from "./textPass";
import { TextStore } from "./textStore";
import type { PageText } from "./types";

const textOf = (n: number): PageText => ({ text: `page ${n}\n`, runs: [{ str: `page ${n}`, start: 0 }] });

/** A loader whose loads the test settles by hand, recording the order they were asked for. */
function manualLoader() {
  const asked: number[] = [];
  const pending = new Map<number, { resolve: (t: PageText) => void; reject: (e: unknown) => void }>();
  return {
    asked,
    inFlight: () => [...pending.keys()],
    load: (n: number) =>
      new Promise<PageText>((resolve, reject) => {
        asked.push(n);
        pending.set(n, { resolve, reject });
      }),
    finish(n: number) {
      pending.get(n)!.resolve(textOf(n));
      pending.delete(n);
    },
    fail(n: number) {
      pending.get(n)!.reject(new Error(`page ${n} is broken`));
      pending.delete(n);
    },
  };
}

const tick = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("TextPass", () => {
  test("reads every page once, in order, with at most the given number in flight", async () => {
    const texts = new TextStore().documentTexts("doc", 5);
    const loader = manualLoader();
    const pass = new TextPass(texts, loader.load, 2, 2);
    pass.start();
    pass.start();
    expect(loader.inFlight()).toEqual([1, 2]);
    loader.finish(2);
    await tick();
    expect(loader.inFlight()).toEqual([1, 3]);
    for (const n of [1, 3, 4, 5]) {
      loader.finish(n);
      await tick();
    }
    await pass.done;
    expect(loader.asked).toEqual([1, 2, 3, 4, 5]);
    expect(texts.complete).toBe(true);
    expect(texts.get(4)?.text).toBe("page 4\n");
  });

  test("nobody waiting, fewer pages are in flight; a caller waiting raises it", async () => {
    const texts = new TextStore().documentTexts("doc", 9);
    const loader = manualLoader();
    const pass = new TextPass(texts, loader.load, 4, 1);
    pass.start();
    expect(loader.inFlight()).toEqual([1]);
    const fifth = pass.text(5);
    expect(loader.inFlight()).toEqual([1, 5, 2, 3]);
    loader.finish(5);
    await fifth;
    loader.finish(1);
    await tick();
    expect(loader.inFlight()).toEqual([2, 3]);
  });

  test("a page asked for jumps ahead of the pages not begun; a page in flight is shared", async () => {
    const texts = new TextStore().documentTexts("doc", 10);
    const loader = manualLoader();
    const pass = new TextPass(texts, loader.load, 2, 2);
    pass.start();
    const seventh = pass.text(7);
    const first = pass.text(1);
    loader.finish(1);
    await tick();
    expect(loader.inFlight()).toEqual([2, 7]);
    expect(loader.asked).toEqual([1, 2, 7]);
    loader.finish(7);
    expect((await seventh).text).toBe("page 7\n");
    expect((await first).text).toBe("page 1\n");
  });

  test("pages already kept are not read again, and asking starts the pass", async () => {
    const store = new TextStore();
    const texts = store.documentTexts("doc", 3);
    texts.put(2, textOf(2));
    const loader = manualLoader();
    const pass = new TextPass(texts, loader.load, 4);
    expect((await pass.text(2)).text).toBe("page 2\n");
    expect(loader.asked).toEqual([]);
    const third = pass.text(3);
    expect(loader.inFlight()).toEqual([3, 1]);
    loader.finish(3);
    loader.finish(1);
    await third;
    await pass.done;
    expect(loader.asked).toEqual([3, 1]);
  });

  test("a failed page rejects its callers and the pass goes on", async () => {
    const texts = new TextStore().documentTexts("doc", 3);
    const loader = manualLoader();
    const pass = new TextPass(texts, loader.load, 1);
    const second = pass.text(2);
    loader.fail(2);
    await expect(second).rejects.toThrow("page 2 is broken");
    await expect(pass.text(2)).rejects.toThrow("could not be read");
    loader.finish(1);
    await tick();
    loader.finish(3);
    await pass.done;
    expect([texts.get(1), texts.get(2), texts.get(3)].map((t) => t?.text)).toEqual(["page 1\n", undefined, "page 3\n"]);
  });

  test("stop rejects the callers waiting and asks for nothing more", async () => {
    const texts = new TextStore().documentTexts("doc", 4);
    const loader = manualLoader();
    const pass = new TextPass(texts, loader.load, 1);
    const waiting = pass.text(3);
    pass.stop();
    await expect(waiting).rejects.toBeInstanceOf(TextPassStoppedError);
    await expect(pass.text(4)).rejects.toBeInstanceOf(TextPassStoppedError);
    loader.finish(3);
    await pass.done;
    expect(loader.asked).toEqual([3]);
    expect(texts.get(3)).toBeUndefined();
  });

  test("a store out of room ends the pass after handing out the page it holds", async () => {
    // Room for exactly one page of this size (64 + 14 + 48 + 12 bytes).
    const texts = new TextStore(140).documentTexts("doc", 3);
    const loader = manualLoader();
    const pass = new TextPass(texts, loader.load, 1);
    const first = pass.text(1);
    loader.finish(1);
    await first;
    await tick();
    const second = pass.text(2);
    loader.finish(2);
    expect((await second).text).toBe("page 2\n");
    await pass.done;
    expect(pass.stopped).toBe(true);
    expect(texts.get(2)).toBeUndefined();
    expect(loader.asked).toEqual([1, 2]);
  });
});
