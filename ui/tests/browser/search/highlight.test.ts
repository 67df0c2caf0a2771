import { afterAll, beforeAll, describe, expect, test } from "vitest";
import type { Browser, Page } from "playwright-core";
import { launchBrowser, openPage } from "../harness";

interface Rect {
  left: number;
  top: number;
  width: number;
  height: number;
}

interface Api {
  build(lines: string[][]): string;
  apply(query: string, current: number): number;
  remove(): void;
  html(): string[];
  currentText(): string | null;
  textRect(i: number, from: number, to: number): Rect;
  highlightRects(): Rect[];
  colours(): string[];
  firstNodes(): void;
  sameNodes(): boolean;
}

let browser: Browser;
let page: Page;

beforeAll(async () => {
  browser = await launchBrowser();
  page = await openPage(browser, "/tests/browser/pages/search-highlight.html");
  await page.waitForSelector("body[data-ready='1']");
});
afterAll(async () => {
  await browser?.close();
});

function call<K extends keyof Api>(name: K, ...args: Parameters<Api[K]>): Promise<ReturnType<Api[K]>> {
  return page.evaluate(
    ([n, a]) => {
      const api = (window as unknown as { searchHighlight: Record<string, (...x: unknown[]) => unknown> })
        .searchHighlight;
      return api[n as string](...(a as unknown[]));
    },
    [name, args] as const,
  ) as Promise<ReturnType<Api[K]>>;
}

const LINES = [
  ["Hello", "World"],
  ["wor", "\ufb01nd aa"],
  ["aaaa"],
];

describe("search highlights in the text overlay", () => {
  test.each([
    [
      "a match inside one element, current",
      "ell",
      0,
      ['H<span class="hl current">ell</span>o ', "World", "wor ", "\ufb01nd aa", "aaaa"],
    ],
    [
      "a match across two elements covers the joining space",
      "hello world",
      -1,
      ['<span class="hl">Hello </span>', '<span class="hl">World</span>', "wor ", "\ufb01nd aa", "aaaa"],
    ],
    [
      "matches across a line break and in later elements; the second is current",
      "wor",
      1,
      [
        "Hello ",
        '<span class="hl">Wor</span>ld',
        '<span class="hl current">wor</span> ',
        "\ufb01nd aa",
        "aaaa",
      ],
    ],
    [
      "a ligature is highlighted whole",
      "find",
      0,
      ["Hello ", "World", "wor ", '<span class="hl current">\ufb01nd</span> aa', "aaaa"],
    ],
    [
      "several ranges in one element keep the text between them",
      "aa",
      2,
      [
        "Hello ",
        "World",
        "wor ",
        '\ufb01nd <span class="hl">aa</span>',
        '<span class="hl">aa</span><span class="hl current">aa</span>',
      ],
    ],
  ])("%s", async (_name, query, current, expected) => {
    await call("build", LINES);
    const before = await call("html");
    await call("firstNodes");
    await call("apply", query, current);
    expect(await call("html")).toEqual(expected);

    await call("remove");
    expect(await call("html")).toEqual(before);
    expect(await call("sameNodes")).toBe(true);
  });

  test("the current match reports its first highlight element", async () => {
    await call("build", LINES);
    await call("apply", "world wor", 0);
    expect(await call("currentText")).toBe("World");
    await call("apply", "world wor", -1);
    expect(await call("currentText")).toBeNull();
    await call("remove");
  });

  test("applying again replaces the previous highlights instead of nesting them", async () => {
    await call("build", LINES);
    const before = await call("html");
    await call("firstNodes");
    await call("apply", "aa", 0);
    await call("apply", "aa", 1);
    const html = await call("html");
    expect(html[3]).toBe('\ufb01nd <span class="hl">aa</span>');
    expect(html[4]).toBe('<span class="hl current">aa</span><span class="hl">aa</span>');
    await call("remove");
    expect(await call("html")).toEqual(before);
    expect(await call("sameNodes")).toBe(true);
  });

  test("highlights lie over the characters they cover, in the match colours", async () => {
    await call("build", LINES);
    const world = await call("textRect", 1, 0, 3);
    const ell = await call("textRect", 0, 1, 4);
    await call("apply", "wor", 0);
    const rects = await call("highlightRects");
    expect(rects).toHaveLength(2);
    for (const [got, want] of [[rects[0], world]] as const) {
      expect(got.left).toBeCloseTo(want.left, 0);
      expect(got.top).toBeCloseTo(want.top, 0);
      expect(got.width).toBeCloseTo(want.width, 0);
    }
    expect(await call("colours")).toEqual(["rgba(249, 126, 0, 0.65)", "rgba(251, 213, 48, 0.55)"]);
    await call("remove");

    await call("apply", "ell", -1);
    const [middle] = await call("highlightRects");
    expect(middle.left).toBeCloseTo(ell.left, 0);
    expect(middle.width).toBeCloseTo(ell.width, 0);
    await call("remove");
  });
});
