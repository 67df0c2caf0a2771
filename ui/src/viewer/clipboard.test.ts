import { expect, test } from "vitest";
import { normalizeCopiedText } from "./clipboard";

test.each([
  ["\uFB01nd", "find"],
  ["o\uFB03ce", "office"],
  ["a\u0000b", "ab"],
  ["\uFEFB", "\u0644\u0627"], // lam-alef ligature
  ["\uFE8D\uFEDF", "\u0627\u0644"], // isolated alef, initial lam
  ["\uFDF2", "\u0627\u0644\u0644\u0647"],
  ["\u00BD \u2460 \u3000x", "\u00BD \u2460 \u3000x"], // compatibility characters elsewhere stay
  ["caf\u0065\u0301", "caf\u0065\u0301"], // no composition outside the ranges
])("%j copies as %j", (text, expected) => expect(normalizeCopiedText(text)).toBe(expected));
