import { describe, expect, test } from "vitest";
import { applyActualText, cleanString, extractText, groupLines, hasGap } from "./textExtraction";
import type { RawItem, RawMarkedContent, RawTextItem } from "./textItems";

/** An upright text item of size h at (x, y). */
function t(str: string, x: number, width: number, opts: Partial<RawTextItem> & { y?: number; h?: number } = {}): RawTextItem {
  const h = opts.h ?? 10;
  return { str, width, height: h, transform: [h, 0, 0, h, x, opts.y ?? 100], hasEOL: false, ...opts };
}
const begin = (actualText?: string): RawMarkedContent =>
  actualText === undefined ? { type: "beginMarkedContent", tag: "P" } : { type: "beginMarkedContentProps", tag: "Span", actualText };
const end: RawMarkedContent = { type: "endMarkedContent" };
const strs = (items: readonly RawItem[]) => items.filter((i): i is RawTextItem => !("type" in i)).map((i) => i.str);

describe("ActualText", () => {
  test.each([
    {
      name: "the widest of three items takes the text, the others are emptied",
      items: [begin("مرحبا"), t("a", 0, 5), t("bbb", 5, 15), t("c", 20, 5), end],
      expected: ["", "مرحبا", ""],
    },
    {
      name: "blank items are left alone while a non-blank one exists",
      items: [begin("X"), t(" ", 0, 30), t("ab", 30, 10), end],
      expected: [" ", "X"],
    },
    {
      name: "only blank items: the widest of them takes it",
      items: [begin("X"), t(" ", 0, 3), t("  ", 3, 6), end],
      expected: ["", "X"],
    },
    { name: "U+FFFD in the text: ignored", items: [begin("a\ufffd"), t("glyphs", 0, 30), end], expected: ["glyphs"] },
    { name: "U+0000 in the text: ignored", items: [begin("a\u0000"), t("glyphs", 0, 30), end], expected: ["glyphs"] },
    {
      name: "nested ActualText inside an active one is ignored",
      items: [begin("outer"), t("a", 0, 5), begin("inner"), t("bb", 5, 10), end, end],
      expected: ["", "outer"],
    },
    {
      name: "items before the sequence are not covered",
      items: [t("before", 0, 50), begin("X"), t("a", 60, 5), end, t("after", 70, 50)],
      expected: ["before", "X", "after"],
    },
    { name: "a sequence still open at the end of the page is closed", items: [begin("X"), t("a", 0, 5)], expected: ["X"] },
    { name: "a sequence without text items changes nothing", items: [begin("X"), end, t("a", 0, 5)], expected: ["a"] },
    { name: "ties go to the first item", items: [begin("X"), t("a", 0, 5), t("b", 5, 5), end], expected: ["X", ""] },
  ])("$name", ({ items, expected }) => {
    expect(strs(applyActualText(items))).toEqual(expected);
  });
});

describe("cleaning", () => {
  test.each([
    { str: "a\u0000b", width: 10, expected: "ab" },
    { str: " \u064e ", width: 0, expected: "\u064e" },
    { str: " \u064e ", width: 5, expected: " \u064e " },
    { str: "  ", width: 0.001, expected: "" },
    { str: "  ", width: 4, expected: "  " },
    // Blank as trim() has it: no-break space, line separator and byte order mark are white
    // space; the zero-width space is a format character and stays.
    { str: "\u00a0\u2028\ufeff", width: 0, expected: "" },
    { str: "\u200b", width: 0, expected: "\u200b" },
  ])("$str (width $width)", ({ str, width, expected }) => {
    expect(cleanString(str, width)).toBe(expected);
  });
});

describe("lines", () => {
  test.each([
    { name: "one baseline", items: [t("a", 0, 5), t("b", 10, 5, { y: 103 })], expected: [[0, 1]] },
    { name: "a jump of more than 0.7 × height starts a line", items: [t("a", 0, 5), t("b", 0, 5, { y: 80 })], expected: [[0], [1]] },
    { name: "an item that ends a line closes it", items: [t("a", 0, 5, { hasEOL: true }), t("b", 10, 5)], expected: [[0], [1]] },
    {
      name: "blank items never start a line",
      items: [t("a", 0, 5), t(" ", 0, 5, { y: 50 }), t("b", 10, 5)],
      expected: [[0, 1, 2]],
    },
    {
      name: "a zero-width mark neither sets the baseline nor ends the line",
      items: [t("\u064e", 0, 0, { y: 120, hasEOL: true }), t("a", 0, 5), t("b", 6, 5)],
      expected: [[0, 1, 2]],
    },
  ])("$name", ({ items, expected }) => {
    expect(groupLines(items)).toEqual(expected);
  });
});

describe("gaps", () => {
  test.each([
    // Height 10 throughout. Narrow glyphs (advance 2.5, 0.4 of it is 1): the height's tenth rules.
    { name: "narrow glyphs more than 0.1 × height apart", a: t("il", 100, 5), b: t("li", 106.2, 5), gap: true },
    { name: "touching", a: t("Hello", 100, 27), b: t("World", 127, 27), gap: false },
    { name: "a trailing space already separates", a: t("Hello ", 100, 27), b: t("World", 140, 27), gap: false },
    { name: "right to left: the previous item lies to the right", a: t("b", 100, 10), b: t("a", 80, 10), gap: true },
    // Space width 3: half of it, 1.5, is over the height's tenth.
    { name: "under half the font's space", a: t("Hel", 100, 15, { spaceWidth: 3 }), b: t("lo", 116.4, 10), gap: false },
    // Advance 5.4: 0.4 of it is 2.16; the next item's space of 5 asks 2.5.
    { name: "under half the next item's space", a: t("Hello", 100, 27), b: t("World", 129.3, 27, { spaceWidth: 5 }), gap: false },
    { name: "over 0.4 of the advance and half the space", a: t("Hello", 100, 27), b: t("World", 129.3, 27, { spaceWidth: 3 }), gap: true },
    { name: "a space width under the height's tenth leaves that limit", a: t("a", 100, 5, { spaceWidth: 1 }), b: t("b", 106.2, 5), gap: true },
    // Letter spacing 2 with a space of 3.2: over half the space, under 0.4 of the advance 6.5.
    { name: "letter spacing under 0.4 of the glyphs' advance", a: t("T", 100, 7, { spaceWidth: 3.2 }), b: t("h", 109, 6), gap: false },
    // Advance 9.5 would ask 3.8; capped at 0.8 of the space 2.5, that is 2.
    { name: "a word gap between wide capitals, over 0.8 of the space", a: t("W", 100, 10, { spaceWidth: 2.5 }), b: t("M", 112.1, 9), gap: true },
    // Without a space width the cap is 0.15 × height.
    { name: "a word gap between wide capitals, no space width", a: t("WM", 100, 19), b: t("AW", 120.6, 19), gap: true },
    // Four characters outside the basic plane (two UTF-16 units each), advance 10: 0.4 of it is
    // 4, over half the space 6; a gap of 3.5 stays under it.
    { name: "a character outside the basic plane counts once", a: t("𝐀𝐀", 100, 20, { spaceWidth: 6 }), b: t("𝐁𝐁", 123.5, 20), gap: false },
    {
      name: "rotated items never get a gap",
      a: t("a", 100, 10, { transform: [0, 10, -10, 0, 100, 100] }),
      b: t("b", 150, 10),
      gap: false,
    },
  ])("$name", ({ a, b, gap }) => {
    expect(hasGap(a, b)).toBe(gap);
  });
});

// Arabic words as the engine reports them: each item's string in logical order, items in the
// content order the file draws them (left to right on the page).
const KITAB = "كتاب";
const MARHABA = "مرحبا";

describe("reading order", () => {
  test.each([
    {
      name: "Arabic words around a Latin word read right to left",
      items: [t(KITAB, 60, 40), t("PDF", 120, 30), t(MARHABA, 180, 50)],
      text: `${MARHABA} PDF ${KITAB}\n`,
    },
    {
      name: "content order of a right-to-left line does not matter",
      items: [t(MARHABA, 180, 50), t(KITAB, 60, 40), t("PDF", 120, 30)],
      text: `${MARHABA} PDF ${KITAB}\n`,
    },
    {
      name: "a neutral item between Arabic words joins their run",
      items: [t(KITAB, 60, 40), t("-", 105, 5), t(MARHABA, 115, 50)],
      text: `${MARHABA} - ${KITAB}\n`,
    },
    {
      name: "leading punctuation of a Latin word moves to its end in a right-to-left line",
      items: [t(KITAB, 60, 40), t("(PDF", 120, 40), t(MARHABA, 180, 50)],
      text: `${MARHABA} PDF( ${KITAB}\n`,
    },
    {
      name: "a left-to-right line keeps Latin order and reverses only the Arabic run",
      items: [t("The word", 0, 80), t(KITAB, 90, 40), t(MARHABA, 140, 50), t("is Arabic and more", 200, 150)],
      text: `The word ${MARHABA} ${KITAB} is Arabic and more\n`,
    },
    {
      name: "a skewed line keeps content order",
      items: [
        t(KITAB, 60, 40, { transform: [10, 0, 4, 10, 60, 100] }),
        t(MARHABA, 180, 50, { transform: [10, 0, 4, 10, 180, 100] }),
      ],
      text: `${KITAB}${MARHABA}\n`,
    },
    {
      name: "a zero-width mark stays after the Arabic item that follows it",
      items: [t(KITAB, 60, 40), t("\u064e", 200, 0), t(MARHABA, 180, 50)],
      text: `${MARHABA}\u064e ${KITAB}\n`,
    },
  ])("$name", ({ items, text }) => {
    expect(extractText(items).pageText.text).toBe(text);
  });

  test("the previous line's direction carries over to a close mixed line", () => {
    const items = [
      t(MARHABA, 100, 50, { y: 200, hasEOL: true }),
      t("ab", 0, 100, { y: 188 }),
      t(KITAB, 150, 10, { y: 188 }),
    ];
    // The Latin width outweighs the Arabic, but the line continues the right-to-left line above.
    expect(extractText(items).pageText.text).toBe(`${MARHABA}\n${KITAB} ab\n`);
  });
});

describe("joining", () => {
  test("runs are indexed by text item and point into the text; spaces are recorded", () => {
    const result = extractText([begin(), t("Hello", 100, 27), end, t("World", 137, 27), t("next", 100, 20, { y: 80 })]);
    expect(result.pageText.text).toBe("Hello World\nnext\n");
    expect(result.pageText.runs).toEqual([
      { str: "Hello", start: 0 },
      { str: "World", start: 6 },
      { str: "next", start: 12 },
    ]);
    expect([...result.spaceAfter]).toEqual([0]);
    expect(result.lines).toEqual([[0, 1], [2]]);
    expect(result.items).toHaveLength(5);
  });

  test("an empty page has no text and no runs", () => {
    expect(extractText([]).pageText).toEqual({ text: "", runs: [] });
  });

  test("a line of empty items adds nothing", () => {
    expect(extractText([t("", 0, 0, { hasEOL: true }), t("a", 0, 5, { y: 50 })]).pageText.text).toBe("a\n");
  });

  // Size 10 throughout: a gap counts from more than 1 unit between the glyphs.
  test.each([
    {
      name: "a blank item between touching glyphs is dropped and its run emptied",
      items: [t("abc", 0, 15), t(" ", 15, 14), t(".", 15.2, 3)],
      text: "abc.\n",
      runs: ["abc", "", "."],
    },
    {
      name: "blank items between glyphs apart give one space, the blank's own",
      items: [t("abc", 0, 15), t(" ", 15, 3), t(" ", 18, 3), t("def", 21, 15)],
      text: "abc def\n",
      runs: ["abc", " ", "", "def"],
    },
    {
      name: "blank items at the end of a line are dropped",
      items: [t("abc", 0, 15), t(" ", 15, 5)],
      text: "abc\n",
      runs: ["abc", ""],
    },
    {
      // As a cairo file draws "شكرًا!": the tanween (zero width, raised) sits inside the word, and
      // "!" touches the word's left end.
      name: "a zero-width mark does not move where the next gap is measured from",
      items: [t("!", 240.6, 3.8), t("\u064b", 248, 0, { y: 103.6 }), t("شكرا", 244.4, 40)],
      text: "شكرا\u064b!\n",
      runs: ["!", "\u064b", "شكرا"],
    },
    {
      name: "rotated text keeps its blanks, whose gap cannot be judged",
      items: [
        t("ab", 0, 10, { transform: [0, 10, -10, 0, 50, 100] }),
        t(" ", 0, 3, { transform: [0, 10, -10, 0, 60, 100] }),
        t("cd", 0, 10, { transform: [0, 10, -10, 0, 60.5, 100] }),
      ],
      text: "ab cd\n",
      runs: ["ab", " ", "cd"],
    },
  ])("$name", ({ items, text, runs }) => {
    const result = extractText(items);
    expect(result.pageText.text).toBe(text);
    expect(result.pageText.runs.map((r) => r.str)).toEqual(runs);
    for (const run of result.pageText.runs) {
      expect(result.pageText.text.slice(run.start, run.start + run.str.length)).toBe(run.str);
    }
  });
});
