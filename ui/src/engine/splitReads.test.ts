import { describe, expect, test } from "vitest";
import type { PageTextsAnswer } from "./pdfjs";
import { readSplit, type PageTextsReader } from "./splitReads";

/** A reader that answers each index with its name and index, recording what it was asked. */
function reader(name: string, fails = false) {
  const asked: number[][] = [];
  const read: PageTextsReader = async (indices) => {
    asked.push([...indices]);
    if (fails) throw new Error(`${name} went away`);
    return indices.map((i): PageTextsAnswer => ({ items: [{ str: `${name} ${i}`, width: 1, height: 1, transform: [1, 0, 0, 1, 0, 0], hasEOL: false }] }));
  };
  return { asked, read };
}
const strs = (answers: readonly PageTextsAnswer[]) => answers.map((a) => ("items" in a ? a.items.map((i) => ("str" in i ? i.str : "")).join() : a.error));

describe("readSplit", () => {
  test("the first half (rounded up) from the document, the rest from the helper, in the batch's order", async () => {
    const main = reader("main");
    const helper = reader("helper");
    expect(strs(await readSplit([4, 7, 1, 9, 2], main.read, helper.read))).toEqual(["main 4", "main 7", "main 1", "helper 9", "helper 2"]);
    expect(main.asked).toEqual([[4, 7, 1]]);
    expect(helper.asked).toEqual([[9, 2]]);
  });

  test.each([
    { name: "without a helper", helper: null, indices: [0, 1, 2] },
    { name: "a single page", helper: reader("helper").read, indices: [5] },
  ])("$name: the document reads every page", async ({ helper, indices }) => {
    const main = reader("main");
    expect(strs(await readSplit(indices, main.read, helper))).toEqual(indices.map((i) => `main ${i}`));
    expect(main.asked).toEqual([indices]);
  });

  test("a helper that fails leaves its half to the document", async () => {
    const main = reader("main");
    const helper = reader("helper", true);
    expect(strs(await readSplit([0, 1, 2, 3], main.read, helper.read))).toEqual(["main 0", "main 1", "main 2", "main 3"]);
    expect(main.asked).toEqual([[0, 1], [2, 3]]);
  });
});
