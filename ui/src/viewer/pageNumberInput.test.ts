import { expect, test } from "vitest";
import { filterPageInput, pageInputWidth, parsePageInput } from "./pageNumberInput";

test.each([
  ["12a3", 250, "123"],
  ["12345", 250, "123"],
  ["-7", 9, "7"],
  ["", 9, ""],
  [" 4 2 ", 1000, "42"],
])("typing %j with %s pages keeps %j", (text, count, kept) => expect(filterPageInput(text, count)).toBe(kept));

test.each([
  ["42", 42],
  ["", null],
  ["007", 7],
])("Enter on %j goes to %s", (text, page) => expect(parsePageInput(text)).toBe(page));

test.each([
  [5, "calc(2ch + 18px)"],
  [99, "calc(2ch + 18px)"],
  [1234, "calc(4ch + 18px)"],
])("width for %s pages is %s", (count, width) => expect(pageInputWidth(count)).toBe(width));
