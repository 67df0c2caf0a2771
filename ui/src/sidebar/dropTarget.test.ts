import { afterEach, describe, expect, test } from "vitest";
import {
  currentDropTarget,
  dropGapAt,
  endFileDrag,
  registerDropTarget,
  trackFileDrag,
  type ThumbnailDropTarget,
} from "./dropTarget";

/** A list occupying x 0..100, y 0..300 with gaps every 100 px. */
function fakeTarget(doc: string): ThumbnailDropTarget<string> & { shown: (number | null)[] } {
  const shown: (number | null)[] = [];
  return {
    doc,
    shown,
    gapAt: (x, y) => (x >= 0 && x < 100 && y >= 0 && y < 300 ? Math.floor(y / 100) : null),
    showGap: (gap) => shown.push(gap),
  };
}

let cleanups: (() => void)[] = [];
afterEach(() => {
  for (const c of cleanups) c();
  cleanups = [];
});

describe("thumbnail drop target", () => {
  test("without a mounted list nothing is over it", () => {
    expect(trackFileDrag(10, 10)).toBe(false);
    expect(dropGapAt(10, 10)).toBeNull();
  });

  test("dragging over the list shows the gap; dropping answers it and hides the bar", () => {
    const target = fakeTarget("doc-a");
    cleanups.push(registerDropTarget(target));
    expect(trackFileDrag(50, 150)).toBe(true);
    expect(trackFileDrag(500, 150)).toBe(false);
    expect(dropGapAt(50, 250)).toEqual({ doc: "doc-a", gap: 2 });
    expect(dropGapAt(50, 400)).toBeNull();
    endFileDrag();
    expect(target.shown).toEqual([1, null, null, null, null]);
  });

  test("an old list unregistering late leaves the newer one in place", () => {
    const older = fakeTarget("old");
    const newer = fakeTarget("new");
    const unregisterOld = registerDropTarget(older);
    cleanups.push(registerDropTarget(newer));
    unregisterOld();
    expect(currentDropTarget<string>()?.doc).toBe("new");
  });
});
