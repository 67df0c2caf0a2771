import { describe, expect, test } from "vitest";
import { fromWire, toWire } from "./pageTextWire";
import type { PageText } from "./types";

describe("page text between a worker and the page", () => {
  test.each<{ name: string; page: PageText; others: string[] }>([
    {
      name: "runs that are parts of the text, an emptied run at the end among them",
      page: {
        text: "Hello world\nsecond\n",
        runs: [
          { str: "Hello", start: 0 },
          { str: "world", start: 6 },
          { str: "", start: 19 },
          { str: "second", start: 12 },
        ],
      },
      others: [],
    },
    {
      name: "a run whose string is not the text at its start travels on its own",
      page: {
        text: "ab\n",
        runs: [
          { str: "ab", start: 0 },
          { str: "xy", start: 1 },
          { str: "b\nmore", start: 1 },
        ],
      },
      others: ["xy", "b\nmore"],
    },
    {
      name: "text outside the first 16 bits and a run past the end of the text",
      page: { text: "𝐀b\n", runs: [{ str: "𝐀", start: 0 }, { str: "b", start: 2 }, { str: "z", start: 4 }] },
      others: ["z"],
    },
    { name: "a page without text", page: { text: "", runs: [] }, others: [] },
  ])("$name", ({ page, others }) => {
    const wire = toWire(page);
    expect(wire.others).toEqual(others);
    // What crosses is cloned as a worker's message is.
    expect(fromWire(structuredClone(wire))).toEqual(page);
  });
});
