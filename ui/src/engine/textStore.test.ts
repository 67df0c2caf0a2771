import { describe, expect, test } from "vitest";
import { estimatedBytes, TextStore } from "./textStore";
import type { PageText } from "./types";

/** A page text of `chars` characters in one run: 64 + 2·chars + 48 + 2·chars bytes. */
function page(chars: number): PageText {
  const text = "x".repeat(chars);
  return { text, runs: [{ str: text, start: 0 }] };
}

describe("TextStore", () => {
  test("estimates two bytes a character plus the page and run overheads", () => {
    expect(estimatedBytes(page(100))).toBe(64 + 200 + 48 + 200);
    expect(estimatedBytes({ text: "", runs: [] })).toBe(64);
  });

  test("a document opened again finds its pages; another page count is another document", () => {
    const store = new TextStore();
    const first = store.documentTexts("k", 3);
    first.put(2, page(5));
    expect(store.documentTexts("k", 3).get(2)?.text).toBe("xxxxx");
    expect(store.documentTexts("k", 3)).toBe(first);
    expect(store.documentTexts("k", 4).get(2)).toBeUndefined();
  });

  test("pages outside the document or stored twice change nothing", () => {
    const texts = new TextStore().documentTexts("k", 2);
    expect(texts.put(0, page(1))).toBe(true);
    expect(texts.put(3, page(1))).toBe(true);
    texts.put(1, page(1));
    texts.put(1, page(9));
    expect(texts.get(1)?.text).toBe("x");
    expect(texts.bytes).toBe(estimatedBytes(page(1)));
    expect(texts.complete).toBe(false);
    texts.put(2, page(1));
    expect(texts.complete).toBe(true);
  });

  test("over budget the least recently used documents leave, never the one being filled", () => {
    // Each page of 100 characters takes 512 bytes; room for four.
    const store = new TextStore(4 * 512);
    const a = store.documentTexts("a", 2);
    const b = store.documentTexts("b", 2);
    a.put(1, page(100));
    a.put(2, page(100));
    b.put(1, page(100));
    store.documentTexts("a", 2); // a is now the more recently used
    const c = store.documentTexts("c", 3);
    c.put(1, page(100));
    c.put(2, page(100));
    expect([store.has("a"), store.has("b"), store.has("c")]).toEqual([true, false, true]);
    expect(store.bytes).toBe(4 * 512);
    c.put(3, page(100));
    expect([store.has("a"), store.has("c")]).toEqual([false, true]);

    // A document that alone needs more than the budget pushes out c, then stops at four pages.
    const big = store.documentTexts("big", 9);
    for (let n = 1; n <= 4; n++) expect(big.put(n, page(100))).toBe(true);
    expect(store.has("c")).toBe(false);
    expect(big.put(5, page(100))).toBe(false);
    expect(big.get(5)).toBeUndefined();
    expect(store.bytes).toBe(4 * 512);
  });
});
