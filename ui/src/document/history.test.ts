import { describe, expect, test } from "vitest";
import {
  applyEdit,
  canRedo,
  canUndo,
  createHistory,
  HISTORY_LIMIT,
  isDirty,
  redoHistory,
  undoHistory,
  type EditHistory,
} from "./history";
import { rotateEntries } from "./pageList";
import { sourceEntries, type PageList } from "./pageRef";

const rotateFirst = (list: PageList): PageList => rotateEntries(list, new Set([list[0].id]), 90);

function editTimes(history: EditHistory, times: number): EditHistory {
  let h = history;
  for (let i = 0; i < times; i++) h = applyEdit(h, rotateFirst);
  return h;
}

describe("history", () => {
  test("a change that returns the same list adds no step and keeps the same history", () => {
    const h = createHistory(sourceEntries("main", 2));
    expect(applyEdit(h, (list) => list)).toBe(h);
    expect(undoHistory(h)).toBe(h);
    expect(redoHistory(h)).toBe(h);
    expect([isDirty(h), canUndo(h), canRedo(h)]).toEqual([false, false, false]);
  });

  test("undoing every edit makes the document clean; redo makes it dirty again", () => {
    let h = editTimes(createHistory(sourceEntries("main", 2)), 3);
    expect([isDirty(h), canUndo(h), canRedo(h)]).toEqual([true, true, false]);
    h = undoHistory(undoHistory(undoHistory(h)));
    expect(h.present).toBe(h.saved);
    expect([isDirty(h), canUndo(h), canRedo(h)]).toEqual([false, false, true]);
    h = redoHistory(h);
    expect([isDirty(h), canUndo(h), canRedo(h)]).toEqual([true, true, true]);
  });

  test("a new edit clears the redo list", () => {
    let h = editTimes(createHistory(sourceEntries("main", 2)), 2);
    h = undoHistory(h);
    expect(h.future).toHaveLength(1);
    h = applyEdit(h, (list) => rotateEntries(list, new Set([list[1].id]), 90));
    expect(h.future).toHaveLength(0);
    expect(canRedo(h)).toBe(false);
  });

  test("undo and redo move lists between past, present and future in order", () => {
    const h0 = createHistory(sourceEntries("main", 1));
    const h2 = editTimes(h0, 2);
    const [l0, l1] = h2.past;
    const l2 = h2.present;
    const u2 = undoHistory(undoHistory(h2));
    expect(u2.present).toBe(l0);
    expect(u2.future).toEqual([l1, l2]);
    expect(redoHistory(u2).present).toBe(l1);
  });

  test("after 201 edits, 200 undos reach the list after the first edit and stay dirty", () => {
    const initial = sourceEntries("main", 1);
    const first = rotateFirst(initial);
    let h = applyEdit(createHistory(initial), () => first);
    h = editTimes(h, 200);
    expect(h.past).toHaveLength(HISTORY_LIMIT);
    for (let i = 0; i < 200; i++) h = undoHistory(h);
    expect(h.present).toBe(first);
    expect(canUndo(h)).toBe(false);
    expect(isDirty(h)).toBe(true);
    expect(h.future).toHaveLength(200);
  });

  test("dirty compares identity, not content", () => {
    const initial = sourceEntries("main", 1);
    const h = applyEdit(createHistory(initial), (list) => [...list]);
    expect(h.present).toEqual(initial);
    expect(isDirty(h)).toBe(true);
  });
});
