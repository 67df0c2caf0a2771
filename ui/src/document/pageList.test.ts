import { describe, expect, test } from "vitest";
import { deleteEntries, insertEntries, moveEntries, rotateEntries, updateEntry } from "./pageList";
import { blankEntry, normaliseRotation, sourceEntries, type PageList } from "./pageRef";

const fivePages = (): PageList => sourceEntries("main", 5);
const order = (list: PageList): number[] =>
  list.map((e) => (e.kind === "source" ? e.index + 1 : 0));

describe("normaliseRotation", () => {
  test.each([
    [0, 0],
    [-90, 270],
    [360, 0],
    [450, 90],
    [-270, 90],
    [44, 0],
    [46, 90],
    [-720, 0],
  ])("%d gives %d", (input, expected) => {
    expect(normaliseRotation(input)).toBe(expected);
  });
});

describe("rotateEntries", () => {
  test("rotating left from 0 gives 270 and touches only the chosen entries", () => {
    const list = fivePages();
    const next = rotateEntries(list, new Set([list[1].id]), -90);
    expect(next.map((e) => e.rotation)).toEqual([0, 270, 0, 0, 0]);
    expect(next[0]).toBe(list[0]);
    expect(next[1].id).toBe(list[1].id);
  });

  test("four right turns come back to 0", () => {
    let list = fivePages();
    const ids = new Set([list[0].id]);
    const seen: number[] = [];
    for (let i = 0; i < 4; i++) {
      list = rotateEntries(list, ids, 90);
      seen.push(list[0].rotation);
    }
    expect(seen).toEqual([90, 180, 270, 0]);
  });

  test.each([
    ["an empty id set", () => new Set<string>(), 90],
    ["a full turn", (l: PageList) => new Set([l[0].id]), 360],
    ["a zero turn", (l: PageList) => new Set([l[0].id]), 0],
    ["ids not in the list", () => new Set(["nope"]), 90],
    ["a turn that rounds to nothing", (l: PageList) => new Set([l[0].id]), 20],
  ])("%s returns the very same list", (_name, ids, delta) => {
    const list = fivePages();
    expect(rotateEntries(list, ids(list), delta)).toBe(list);
  });
});

describe("deleteEntries", () => {
  test("removes the listed entries and keeps the others shared", () => {
    const list = fivePages();
    const next = deleteEntries(list, new Set([list[0].id, list[3].id]));
    expect(order(next)).toEqual([2, 3, 5]);
    expect(next[0]).toBe(list[1]);
  });

  test("unchanged when none of the ids is present", () => {
    const list = fivePages();
    expect(deleteEntries(list, new Set(["x"]))).toBe(list);
  });

  test("deleting every entry gives an empty list (the operation guards against it)", () => {
    const list = fivePages();
    expect(deleteEntries(list, new Set(list.map((e) => e.id)))).toEqual([]);
  });
});

describe("insertEntries", () => {
  test.each([
    [0, [0, 1, 2, 3, 4, 5]],
    [2, [1, 2, 0, 3, 4, 5]],
    [5, [1, 2, 3, 4, 5, 0]],
    [99, [1, 2, 3, 4, 5, 0]],
    [-3, [0, 1, 2, 3, 4, 5]],
  ])("a blank page at gap %d", (gap, expected) => {
    expect(order(insertEntries(fivePages(), [blankEntry(10, 10)], gap))).toEqual(expected);
  });

  test("nothing to insert returns the very same list", () => {
    const list = fivePages();
    expect(insertEntries(list, [], 2)).toBe(list);
  });
});

describe("moveEntries", () => {
  // Pages 2 and 3 of five are moved; the gap is counted in the list before the move.
  test.each([
    [0, [2, 3, 1, 4, 5]],
    [4, [1, 4, 2, 3, 5]],
    [5, [1, 4, 5, 2, 3]],
    [99, [1, 4, 5, 2, 3]],
  ])("pages 2 and 3 to gap %d", (gap, expected) => {
    const list = fivePages();
    const next = moveEntries(list, new Set([list[1].id, list[2].id]), gap);
    expect(order(next)).toEqual(expected);
  });

  test.each([1, 2, 3])("pages 2 and 3 to gap %d change nothing", (gap) => {
    const list = fivePages();
    expect(moveEntries(list, new Set([list[1].id, list[2].id]), gap)).toBe(list);
  });

  test("moved entries keep list order whatever the order of the set", () => {
    const list = fivePages();
    const next = moveEntries(list, new Set([list[4].id, list[0].id]), 3);
    expect(order(next)).toEqual([2, 3, 1, 5, 4]);
  });

  test("no entry of the set in the list changes nothing", () => {
    const list = fivePages();
    expect(moveEntries(list, new Set(["gone"]), 0)).toBe(list);
  });
});

describe("updateEntry", () => {
  test("replaces one entry, or nothing when the change keeps it", () => {
    const list = fivePages();
    expect(updateEntry(list, list[2].id, (e) => e)).toBe(list);
    expect(updateEntry(list, "absent", (e) => ({ ...e, rotation: 90 }))).toBe(list);
    const next = updateEntry(list, list[2].id, (e) => ({ ...e, rotation: 180 }));
    expect(next.map((e) => e.rotation)).toEqual([0, 0, 180, 0, 0]);
    expect(next[3]).toBe(list[3]);
  });
});

test("page ids are unique and never reused", () => {
  const a = sourceEntries("main", 3);
  const b = sourceEntries("main", 3);
  const ids = [...a, ...b, blankEntry(1, 1)].map((e) => e.id);
  expect(new Set(ids).size).toBe(ids.length);
  expect(ids.every((id) => /^p\d+$/.test(id))).toBe(true);
});
