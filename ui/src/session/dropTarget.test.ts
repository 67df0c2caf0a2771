import { describe, expect, test } from "vitest";
import { DropTargetSlot, type ThumbnailDropTarget } from "./dropTarget";

/** A list occupying x 0..100, y 0..300 with gaps every 100 px. */
function fakeTarget(): ThumbnailDropTarget & { shown: (number | null)[] } {
  const shown: (number | null)[] = [];
  return {
    shown,
    gapAt: (x, y) => (x >= 0 && x < 100 && y >= 0 && y < 300 ? Math.floor(y / 100) : null),
    showGap: (gap) => shown.push(gap),
  };
}

describe("thumbnail drop target", () => {
  test("without a mounted list nothing is over it", () => {
    const slot = new DropTargetSlot();
    expect(slot.trackFileDrag(10, 10)).toBe(false);
    expect(slot.dropGapAt(10, 10)).toBeNull();
  });

  test("dragging over the list shows the gap; dropping answers it and hides the bar", () => {
    const slot = new DropTargetSlot();
    const target = fakeTarget();
    slot.register(target);
    expect(slot.trackFileDrag(50, 150)).toBe(true);
    expect(slot.trackFileDrag(500, 150)).toBe(false);
    expect(slot.dropGapAt(50, 250)).toBe(2);
    expect(slot.dropGapAt(50, 400)).toBeNull();
    slot.endFileDrag();
    expect(target.shown).toEqual([1, null, null, null, null]);
  });

  test("an old list unregistering late leaves the newer one in place", () => {
    const slot = new DropTargetSlot();
    const older = fakeTarget();
    const newer = fakeTarget();
    const unregisterOld = slot.register(older);
    slot.register(newer);
    unregisterOld();
    expect(slot.target).toBe(newer);
  });

  test("sessions keep their targets apart", () => {
    const a = new DropTargetSlot();
    const b = new DropTargetSlot();
    a.register(fakeTarget());
    expect(b.trackFileDrag(50, 150)).toBe(false);
    expect(a.trackFileDrag(50, 150)).toBe(true);
  });
});
