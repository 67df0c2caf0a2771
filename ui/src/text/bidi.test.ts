import { describe, expect, it } from "vitest";
import { bidiClasses, bidiClassOf, paragraphDirection, resolveLevels } from "./bidi";

const ALEF = "\u05D0"; // Hebrew, class R
const BEH = "\u0628"; // Arabic, class AL

describe("bidirectional classes", () => {
  it.each([
    [0x0301, "NSM"], [0x064e, "NSM"], [0x200d, "NSM"], [0xfe0f, "NSM"],
    [0x37, "EN"], [0xb2, "EN"], [0x06f5, "EN"],
    [0x0663, "AN"], [0x066b, "AN"],
    [0x2b, "ES"], [0x2d, "ES"],
    [0x2c, "CS"], [0x3a, "CS"], [0xa0, "CS"], [0x060c, "CS"],
    [0x25, "ET"], [0x20ac, "ET"], [0xb0, "ET"],
    [0x20, "WS"], [0x09, "WS"], [0x2003, "WS"],
    [0x200f, "R"], [0x200e, "L"],
    [0x061f, "ON"], [0x06d4, "ON"],
    [0x0628, "AL"], [0x0860, "AL"], [0xfefc, "AL"], [0x0700, "AL"],
    [0x05d0, "R"], [0x07c0, "R"], [0xfb1d, "R"],
    [0x21, "ON"], [0x0a, "ON"], [0x5b, "ON"], [0x7e, "ON"],
    [0x41, "L"], [0x7a, "L"],
    [0x2014, "ON"], [0x3001, "ON"], [0xab, "ON"], [0xd7, "ON"],
    [0x2c80, "L"], [0xe9, "L"], [0x1f600, "L"],
  ] as const)("U+%s is %s", (cp, cls) => {
    expect(bidiClassOf(cp)).toBe(cls);
  });

  it("gives both halves of a surrogate pair the pair's class", () => {
    expect(bidiClasses("a\u{1EE00}")).toEqual(["L", "L", "L"]); // Arabic mathematical letters sit outside every row
    expect(bidiClasses("\u{10FFFD}1")).toEqual(["L", "L", "EN"]);
  });
});

describe("paragraph direction", () => {
  it.each([
    ["", "ltr"],
    ["123 !", "ltr"],
    ["12 " + BEH + " abc", "rtl"],
    ["(" + ALEF, "rtl"],
    ["1 a " + BEH, "ltr"],
  ] as const)("%j is %s", (text, dir) => {
    expect(paragraphDirection(bidiClasses(text))).toBe(dir);
  });
});

// Each case fails when the rule named is left out (rules 6 and 10 only restate what rule 8 does to
// the same units, so their cases pin the outcome rather than the step).
describe("levels", () => {
  it.each([
    ["1: a mark takes the class of its base", `a ${BEH}\u064E b`, [0, 0, 1, 1, 0, 0]],
    ["2: digits after Arabic letters are Arabic numbers", `${BEH} 1%`, [1, 1, 2, 1]],
    ["3: Arabic letters are right-to-left", `a ${BEH}`, [0, 0, 1]],
    ["4: a plus between European digits", `${ALEF} 1+2`, [1, 1, 2, 2, 2]],
    ["4: a comma between Arabic numbers", `${BEH} 1,2`, [1, 1, 2, 2, 2]],
    ["5: a per cent sign after a number", `${ALEF} 1%`, [1, 1, 2, 2]],
    ["5: terminators before a number", `${ALEF} $$1`, [1, 1, 2, 2, 2]],
    ["6: a lone separator is neutral", `${ALEF} 1+`, [1, 1, 2, 1]],
    ["7: a number after a Latin word in Arabic", `${BEH} a 1`, [1, 1, 2, 2, 2]],
    ["8: a space between two right-to-left letters", `a ${ALEF} ${ALEF}`, [0, 0, 1, 1, 1]],
    ["8: neutrals between different directions take the paragraph's", `${BEH} a!${BEH}`, [1, 1, 2, 1, 1]],
    ["9: a number in a left-to-right paragraph keeps level 0", "a 12", [0, 0, 0, 0]],
    ["10: trailing spaces of a right-to-left paragraph", `${BEH} a  `, [1, 1, 2, 1, 1]],
    ["an empty paragraph", "", []],
  ] as const)("rule %s", (_name, text, levels) => {
    expect(resolveLevels(text).levels).toEqual(levels);
  });

  it("reads an Arabic sentence with a Latin word and 2025 as nested left-to-right pieces", () => {
    const text = `${BEH}${BEH} Korvia 2025 ${BEH}`;
    const { direction, levels } = resolveLevels(text);
    expect(direction).toBe("rtl");
    // Arabic 1, the Latin word and the number 2 (the space between them too), the rest 1.
    expect(levels).toEqual([1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 1]);
  });
});
