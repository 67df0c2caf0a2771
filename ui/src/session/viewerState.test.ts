import { describe, expect, test, vi } from "vitest";
import { initialViewerState, ViewerControllerSlot, type ViewerController } from "./viewerState";

function controller(): ViewerController {
  return {
    zoomIn: vi.fn(),
    zoomOut: vi.fn(),
    setZoomMode: vi.fn(),
    setZoom: vi.fn(),
    goToPage: vi.fn(),
    stepPage: vi.fn(),
    focus: vi.fn(),
  };
}

describe("viewer state", () => {
  test("starts before any report with page 0 and automatic zoom", () => {
    expect(initialViewerState).toEqual({ page: 0, pageCount: 0, zoom: 1, zoomMode: "auto" });
  });
});

describe("ViewerController slot", () => {
  test("is empty at first", () => {
    expect(new ViewerControllerSlot().get()).toBeNull();
  });

  test("unmounting an old view after a new one registered keeps the new view", () => {
    const slot = new ViewerControllerSlot();
    const oldView = controller();
    const newView = controller();
    slot.set(oldView);
    slot.set(newView);
    slot.clear(oldView);
    expect(slot.get()).toBe(newView);
    slot.clear(newView);
    expect(slot.get()).toBeNull();
  });

  test("subscribers hear changes of the slot", () => {
    const slot = new ViewerControllerSlot();
    const heard: (ViewerController | null)[] = [];
    slot.subscribe((c) => heard.push(c));
    const view = controller();
    slot.set(view);
    slot.clear(controller());
    slot.clear(view);
    expect(heard).toEqual([view, null]);
  });
});
