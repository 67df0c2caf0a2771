import { describe, expect, test } from "vitest";
import { isWhitespace, matchText, normalizeText } from "./matcher";

const ALEF = "\u0627";
const BEH = "\u0628";
const FATHA = "\u064e";
const KASRA = "\u0650";
const SHADDA = "\u0651";

describe("normalizeText", () => {
  test.each([
    ["runs of whitespace, line feeds included, become one space", "a \n\t b", false, "a b", [0, 1, 5, 6]],
    ["leading whitespace gives one space", "\n\n a", false, " a", [0, 3, 4]],
    ["upper case is lowered", "AbC", false, "abc", [0, 1, 2, 3]],
    ["case kept when case-sensitive", "AbC", true, "AbC", [0, 1, 2, 3]],
    ["ß expands to ss on both units", "aßb", false, "assb", [0, 1, 1, 2, 3]],
    ["capital sharp s expands too", "\u1e9e", false, "ss", [0, 0, 1]],
    ["ß stays with Match case", "aßb", true, "aßb", [0, 1, 2, 3]],
    ["ligature fi expands, both letters map to it", "\ufb01x", false, "fix", [0, 0, 1, 2]],
    ["harakat and tatweel are dropped", BEH + FATHA + "\u0640" + ALEF, false, BEH + ALEF, [0, 3, 4]],
    ["alef variants fold to alef", "\u0623\u0625\u0622\u0671", false, ALEF.repeat(4), [0, 1, 2, 3, 4]],
    ["final sigma folds, also with Match case", "\u03c2\u03a3", true, "\u03c3\u03a3", [0, 1, 2]],
    ["Greek capital sigma lowers to sigma", "\u03a3", false, "\u03c3", [0, 1]],
    ["astral characters keep both units, mapped to their start", "a\u{1d400}b", false, "a\u{1d400}b", [0, 1, 1, 3, 4]],
    // U+FE70 (fathatan, isolated form) decomposes to a space and a mark: no space is output at the
    // very start, and a space after other text merges with the following whitespace.
    ["space from a presentation form is not output first", "\ufe70a", false, "a", [1, 2]],
    ["space from a presentation form merges with a run", "a\ufe70 b", false, "a b", [0, 1, 3, 4]],
    ["Arabic presentation forms become plain letters", "\ufe8f\ufe8e", false, BEH + ALEF, [0, 1, 2]],
    ["every ASCII control space counts, other controls stay", "a\v\f\rb\u0000\u0008c", false, "a b\u0000\u0008c", [0, 1, 4, 5, 6, 7, 8]],
    ["only A to Z are lowered among ASCII", "@AZ[`az{", false, "@az[`az{", [0, 1, 2, 3, 4, 5, 6, 7, 8]],
    ["ASCII beside other scripts", "É\u00a0Ab", false, "é ab", [0, 1, 2, 3, 4]],
  ])("%s", (_name, input, caseSensitive, text, map) => {
    expect(normalizeText(input, caseSensitive)).toEqual({ text, map });
  });

  test("a page-long text comes out whole", () => {
    const input = "Ab ".repeat(4000);
    const { text, map } = normalizeText(input, false);
    expect(text).toBe("ab ".repeat(4000));
    expect(map).toHaveLength(12001);
    expect(map.slice(0, 4)).toEqual([0, 1, 2, 3]);
    expect(map.slice(-2)).toEqual([11999, 12000]);
  });

  test("the whitespace class is exactly the White_Space property", () => {
    const property = /^\p{White_Space}$/u;
    const differing: number[] = [];
    for (let cp = 0; cp <= 0x10ffff; cp++) {
      if (cp >= 0xd800 && cp <= 0xdfff) continue;
      if (isWhitespace(cp) !== property.test(String.fromCodePoint(cp))) differing.push(cp);
    }
    expect(differing).toEqual([]);
  });
});

/** The matched pieces of the text, to keep the expectations readable. */
function pieces(text: string, query: string, caseSensitive = false): string[] {
  return matchText(text, query, caseSensitive).map((h) => text.slice(h.start, h.end));
}

describe("matchText", () => {
  test.each([
    ["a phrase broken across lines", "Say Hello\nWorld now\n", "hello world", false, [[4, 15]]],
    ["runs of spaces in the query and the text", "one   two", "one \t two", false, [[0, 9]]],
    ["ss finds ß", "Straße", "ss", false, [[4, 5]]],
    ["ss does not find ß with Match case", "Straße", "ss", true, []],
    ["straße finds STRASSE", "DIE STRASSE", "straße", false, [[4, 11]]],
    ["STRASSE finds straße", "die straße", "STRASSE", false, [[4, 10]]],
    ["Match case distinguishes letters", "Word word", "word", true, [[5, 9]]],
    ["fi finds the ligature and covers it whole", "a\ufb01ne", "fi", false, [[1, 2]]],
    ["i inside a ligature covers the ligature", "\ufb01", "i", false, [[0, 1]]],
    ["one ß is one match for s", "ß", "s", false, [[0, 1]]],
    ["matches do not overlap", "aaaa", "aa", false, [[0, 2], [2, 4]]],
    ["odd runs leave the rest", "aaaaa", "aa", false, [[0, 2], [2, 4]]],
    ["a blank query finds nothing", "a b c", "   ", false, []],
    ["an empty query finds nothing", "abc", "", false, []],
    ["a query of harakat only finds nothing", BEH + FATHA, FATHA, false, []],
    ["an empty text has no matches", "", "a", false, []],
    ["astral last character ends after both units", "x\u{1d400}y", "x\u{1d400}", false, [[0, 3]]],
    ["U+FEFF in the query is not trimmed away", "a\ufeffb", "\ufeff", false, [[1, 2]]],
    ["whitespace runs before and inside a hit", "\n\n  Foo \t\n bar baz", "foo bar", false, [[4, 14]]],
    ["hits after whitespace runs keep their offsets", "a  b  a\r\nb", "A B", false, [[0, 4], [6, 10]]],
    ["Match case in a plain ASCII text", "ABC abc", "abc", true, [[4, 7]]],
    ["a hit at the very end", "x\vend", "END", false, [[2, 5]]],
  ])("%s", (_name, text, query, caseSensitive, expected) => {
    expect(matchText(text, query, caseSensitive).map((h) => [h.start, h.end])).toEqual(expected);
  });

  // Texts that are not all ASCII, searched for an ASCII query: the characters that normalise to
  // nothing, to a space or to ASCII letters can be part of a hit, the others never are.
  test.each([
    ["a dropped mark inside the word", "mem\u064bory", "memory", false, [[0, 7]]],
    ["a no-break space as the query's space", "one\u00a0two", "one two", false, [[0, 7]]],
    ["the Kelvin sign lowers to k", "\u212aelvin", "kelvin", false, [[0, 6]]],
    ["the Kelvin sign stays itself with Match case", "\u212aelvin", "kelvin", true, []],
    ["offsets after an accented letter", "Café memory", "memory", false, [[5, 11]]],
    ["an accented letter breaks the word", "mem\u00e9ory", "memory", false, []],
    ["inside quotation marks, twice", "\u201cMemory\u201d and MEMORY", "memory", false, [[1, 7], [13, 19]]],
    ["Match case among other characters", "\u00abMemory memory\u00bb", "memory", true, [[8, 14]]],
    ["whitespace runs between bullets", "\u2022  Memory\t\tcheck \u2022 memory", "memory check", false, [[3, 16]]],
    ["astral characters before the hit", "\u{1d400}\u{1d401} Memory", "memory", false, [[5, 11]]],
  ])("an ASCII query: %s", (_name, text, query, caseSensitive, expected) => {
    expect(matchText(text, query, caseSensitive).map((h) => [h.start, h.end])).toEqual(expected);
  });

  test("plain alef finds every alef form", () => {
    const text = ["\u0623", "\u0625", "\u0622", "\u0671", ALEF].join(" ");
    expect(pieces(text, ALEF)).toEqual(["\u0623", "\u0625", "\u0622", "\u0671", ALEF]);
    expect(pieces(text, "\u0623")).toHaveLength(5);
  });

  test("other Arabic letter variants fold both ways", () => {
    // alef maksura ~ yeh, teh marbuta ~ heh, waw with hamza ~ waw, yeh with hamza ~ yeh
    expect(pieces("\u0649 \u0629 \u0624 \u0626", "\u064a")).toEqual(["\u0649", "\u0626"]);
    expect(pieces("\u0647\u0648", "\u0629\u0624")).toEqual(["\u0647\u0648"]);
  });

  test("a query with harakat finds the word without them, and vice versa", () => {
    const bare = "\u0643\u062a\u0628";
    const voweled = "\u0643" + FATHA + "\u062a" + FATHA + "\u0628" + FATHA;
    expect(pieces("x " + bare + " y", voweled)).toEqual([bare]);
    expect(pieces("x " + voweled + " y", bare)).toEqual([voweled]);
  });

  test("a match covers the harakat after its last letter, but never past the text", () => {
    const word = BEH + SHADDA + KASRA;
    expect(pieces(word + ALEF, BEH)).toEqual([word]);
    expect(matchText(word, BEH, false)).toEqual([{ start: 0, end: 3 }]);
  });

  test("a match inside an Arabic presentation-form ligature covers the ligature", () => {
    // U+FEFB is lam-alef, isolated form.
    expect(pieces("\ufefb", ALEF)).toEqual(["\ufefb"]);
    expect(pieces("\ufefb", "\u0644\u0627")).toEqual(["\ufefb"]);
  });

  test("final sigma is found by sigma in both case modes", () => {
    expect(pieces("λόγος", "ος")).toEqual(["ος"]);
    expect(pieces("ΛΌΓΟΣ", "όγος")).toEqual(["ΌΓΟΣ"]);
    expect(pieces("λόγος", "λόγοσ", true)).toEqual(["λόγος"]);
  });
});
