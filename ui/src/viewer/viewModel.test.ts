import { beforeEach, describe, expect, test } from "vitest";
import type { ViewerState } from "../session/viewerState";
import type { ReadingPosition } from "./readingPosition";
import { FakeSurface, ManualFrames, pagesOf } from "./testSupport";
import { ViewModel } from "./viewModel";

const letter = { width: 612, height: 792 };
const landscape = { width: 792, height: 612 };

interface Harness {
  model: ViewModel<null>;
  surface: FakeSurface;
  frames: ManualFrames;
  state: Partial<ViewerState>;
  positions: ReadingPosition[];
}

function open(options: {
  sizes?: { width: number; height: number }[];
  initial?: ReadingPosition | null;
  width?: number;
  height?: number;
} = {}): Harness {
  const frames = new ManualFrames();
  const state: Partial<ViewerState> = {};
  const positions: ReadingPosition[] = [];
  const model = new ViewModel<null>({
    initial: options.initial ?? null,
    frames,
    publish: (s) => Object.assign(state, s),
    onPosition: (p) => positions.push(p),
  });
  const surface = new FakeSurface(options.width ?? 1000, options.height ?? 800);
  model.setPages(pagesOf(options.sizes ?? Array.from({ length: 10 }, () => letter)), "edit");
  model.attach(surface);
  model.resize(surface.width, surface.height);
  return { model, surface, frames, state, positions };
}

function userScroll(h: Harness, top: number): void {
  h.surface.scrollTo(h.surface.scrollLeft, top);
  h.model.scrolled();
  h.frames.run();
}

describe("first layout", () => {
  test("auto zoom, page 1, ViewerState published, position reported", () => {
    const h = open();
    expect(h.model.zoom).toBeCloseTo(944 / 816, 10);
    expect(h.state).toMatchObject({ page: 1, pageCount: 10, zoomMode: "auto" });
    expect(h.state.zoom).toBeCloseTo(944 / 816, 10);
    expect(h.positions.at(-1)).toMatchObject({ page: 1, zoomMode: "auto" });
    expect(h.surface.scrollTop).toBe(0);
  });

  test.each([
    ["page 5 with an offset", { page: 5, offset: 0.25, zoomMode: "custom", scale: 1 }, 24 + 4 * 1072 + 264, 5],
    ["page 1 with a negative offset stays at the top", { page: 1, offset: -0.3, zoomMode: "custom", scale: 1 }, 0, 1],
    ["page 1 with a small negative offset", { page: 1, offset: -0.01, zoomMode: "custom", scale: 1 }, 24 - 10.56, 1],
    ["a page beyond the count leaves the top", { page: 99, offset: 0.5, zoomMode: "custom", scale: 1 }, 0, 1],
    ["page 0 leaves the top", { page: 0, offset: 0.5, zoomMode: "custom", scale: 1 }, 0, 1],
  ] as const)("restores %s", (_name, initial, top, page) => {
    const h = open({ initial });
    expect(h.surface.scrollTop).toBeCloseTo(top, 6);
    expect(h.state.page).toBe(page);
  });

  test("restores the zoom mode and scale", () => {
    const h = open({ initial: { page: 1, offset: 0, zoomMode: "custom", scale: 2 } });
    expect(h.model.zoom).toBe(2);
    expect(h.state.zoomMode).toBe("custom");
  });

  test("centres horizontally when the content is wider than the viewport", () => {
    const h = open({ initial: { page: 1, offset: 0, zoomMode: "custom", scale: 2 } });
    // 1632 + 56 content on a 1000 px viewport
    expect(h.surface.scrollLeft).toBe((1688 - 1000) / 2);
  });

  test("restores only once, and not before the viewport width is known", () => {
    const frames = new ManualFrames();
    const model = new ViewModel<null>({
      initial: { page: 3, offset: 0, zoomMode: "custom", scale: 1 },
      frames,
      publish: () => undefined,
    });
    const surface = new FakeSurface(1000, 800);
    model.attach(surface);
    model.resize(0, 800);
    model.setPages(pagesOf([letter, letter, letter]), "edit");
    expect(surface.scrollTop).toBe(0);
    model.resize(1000, 800);
    expect(surface.scrollTop).toBe(24 + 2 * 1072);
    surface.scrollTo(0, 0);
    model.resize(1000, 700);
    expect(surface.scrollTop).toBe(0);
  });

  test("auto starts from the width of the restored page", () => {
    const sizes = [letter, letter, { width: 306, height: 792 }];
    const h = open({ sizes, initial: { page: 3, offset: 0, zoomMode: "auto", scale: 1 } });
    expect(h.model.zoom).toBe(1.25);
    const fromPage1 = open({ sizes });
    expect(fromPage1.model.zoom).toBeCloseTo(944 / 816, 10);
  });
});

describe("zoom commands", () => {
  let h: Harness;
  beforeEach(() => {
    h = open({ initial: { page: 1, offset: 0, zoomMode: "custom", scale: 1 } });
  });

  test("zoom in and out walk the steps and stay in the limits", () => {
    h.model.zoomIn();
    expect(h.model.zoom).toBe(1.1);
    h.model.zoomOut();
    h.model.zoomOut();
    expect(h.model.zoom).toBe(0.9);
    h.model.setZoom(8);
    h.model.zoomIn();
    expect(h.model.zoom).toBe(8);
    h.model.setZoom(0.1);
    h.model.zoomOut();
    expect(h.model.zoom).toBe(0.1);
    expect(h.state.zoomMode).toBe("custom");
  });

  test("setZoom clamps; setZoomMode keeps the zoom as its scale", () => {
    h.model.setZoom(50);
    expect(h.model.zoom).toBe(8);
    h.model.setZoom(1.5);
    h.model.setZoomMode("fit-width");
    expect(h.model.zoom).toBeCloseTo(944 / 816, 10);
    h.model.setZoomMode("custom");
    expect(h.model.zoom).toBeCloseTo(944 / 816, 10);
  });

  test("a command keeps the point at the viewport centre in place", () => {
    userScroll(h, 3000);
    // centre y 3400 lies on page index 3 (top 3240, 1056 high)
    const fy = (3400 - 3240) / 1056;
    h.model.setZoom(2);
    expect(h.surface.scrollTop).toBeCloseTo(24 + 3 * 2128 + fy * 2112 - 400, 6);
    // and horizontally the page centre stays at the viewport centre
    expect(h.surface.scrollLeft).toBeCloseTo((1688 - 1000) / 2, 6);
  });
});

describe("wheel zoom", () => {
  test("events of one frame are coalesced, anchored under the pointer, mode custom", () => {
    const h = open({ initial: { page: 1, offset: 0, zoomMode: "custom", scale: 1 } });
    userScroll(h, 500);
    h.model.wheel(-50, 0, 300, 200);
    h.model.wheel(-50, 0, 300, 200);
    expect(h.model.zoom).toBe(1);
    expect(h.frames.pending).toBe(1);
    h.frames.run();
    expect(h.model.zoom).toBeCloseTo(1.246077, 6); // e^0.22
    expect(h.state.zoomMode).toBe("custom");
    // The content point under the pointer, 676 px into the 1056 px page at zoom 1, stays under it:
    // the page is now 1315 px tall, so the point is 24 + 676 / 1056 * 1315 = 865.80 px down.
    expect(h.surface.scrollTop + 200).toBeCloseTo(865.8, 1);
  });

  test("never leaves the limits", () => {
    const h = open({ initial: { page: 1, offset: 0, zoomMode: "custom", scale: 7.9 } });
    for (let i = 0; i < 30; i++) {
      h.model.wheel(-100, 0, 10, 10);
      h.frames.run();
    }
    expect(h.model.zoom).toBe(8);
    for (let i = 0; i < 80; i++) {
      h.model.wheel(3, 1, 10, 10);
      h.frames.run();
    }
    expect(h.model.zoom).toBe(0.1);
  });

  test("a factor that nets out leaves the mode alone", () => {
    const h = open();
    h.model.wheel(-40, 0, 10, 10);
    h.model.wheel(40, 0, 10, 10);
    h.frames.run();
    expect(h.state.zoomMode).toBe("auto");
  });
});

describe("automatic zoom and resizing", () => {
  const mixed = [letter, landscape, letter, landscape, letter];

  test("scrolling never changes the automatic zoom; a resize takes the page then current", () => {
    const h = open({ sizes: mixed, width: 900, height: 700 });
    const zoom = h.model.zoom;
    expect(zoom).toBeCloseTo(844 / 816, 10);
    userScroll(h, 24 + 1072 * 1 * zoom + 100); // onto page 2 (landscape)
    expect(h.state.page).toBe(2);
    expect(h.model.zoom).toBe(zoom);
    h.model.resize(901, 700);
    expect(h.model.zoom).toBeCloseTo(845 / 1056, 10);
  });

  test("choosing auto takes the current page's width", () => {
    const h = open({ sizes: mixed, width: 900, height: 700, initial: { page: 2, offset: 0, zoomMode: "custom", scale: 0.5 } });
    expect(h.state.page).toBe(2);
    h.model.setZoomMode("auto");
    expect(h.model.zoom).toBeCloseTo(844 / 1056, 10);
  });

  test("a resize keeps the point at the top centre", () => {
    const h = open({ initial: { page: 4, offset: 0.5, zoomMode: "custom", scale: 1 } });
    const before = h.surface.scrollTop;
    h.model.resize(1000, 500);
    expect(h.surface.scrollTop).toBeCloseTo(before, 6);
  });
});

describe("navigation", () => {
  test.each([
    [0, 1],
    [1e6, 10],
    [2.6, 3],
    [-5, 1],
  ])("goToPage(%s) goes to page %s", (n, page) => {
    const h = open({ initial: { page: 1, offset: 0, zoomMode: "custom", scale: 1 } });
    h.model.goToPage(n);
    expect(h.state.page).toBe(page);
    expect(h.surface.scrollTop).toBe(Math.min(24 + (page - 1) * 1072 - 12, h.surface.contentHeight - 800));
  });

  test("goToPage ignores a value that is not a number", () => {
    const h = open({ initial: { page: 4, offset: 0, zoomMode: "custom", scale: 1 } });
    const before = h.surface.scrollTop;
    h.model.goToPage(Number.NaN);
    expect(h.surface.scrollTop).toBe(before);
  });

  test("stepPage(-1) goes to the top of the current page first, then to the previous one", () => {
    const h = open({ initial: { page: 5, offset: 0.5, zoomMode: "custom", scale: 1 } });
    expect(h.state.page).toBe(5);
    h.model.stepPage(-1);
    expect(h.surface.scrollTop).toBe(24 + 4 * 1072 - 12);
    expect(h.state.page).toBe(5);
    h.model.stepPage(-1);
    expect(h.state.page).toBe(4);
    expect(h.surface.scrollTop).toBe(24 + 3 * 1072 - 12);
  });

  test("stepPage(+1) goes to the next page", () => {
    const h = open({ initial: { page: 5, offset: 0.5, zoomMode: "custom", scale: 1 } });
    h.model.stepPage(1);
    expect(h.state.page).toBe(6);
    expect(h.surface.scrollTop).toBe(24 + 5 * 1072 - 12);
  });
});

describe("page list changes", () => {
  const ids = ["a", "b", "c", "d", "e"];
  const five = pagesOf(Array.from({ length: 5 }, () => letter), ids);

  function openFive(page: number, offset = 0): Harness {
    const h = open({ sizes: [], initial: { page, offset, zoomMode: "custom", scale: 1 } });
    h.model.setPages(five, "edit");
    return h;
  }

  test("deleting the current page puts the next one at the top; undo brings it back", () => {
    const h = openFive(3, 0.4);
    expect(h.state.page).toBe(3);
    const before = h.surface.scrollTop;
    h.model.setPages(five.filter((p) => p.id !== "c"), "edit");
    expect(h.state.page).toBe(3);
    expect(h.surface.scrollTop).toBe(24 + 2 * 1072);
    h.model.setPages(five, "edit");
    expect(h.state.page).toBe(3);
    expect(h.surface.scrollTop).toBeCloseTo(before, 6);
  });

  test("after scrolling away from the survivor, undo keeps the view on the page being read", () => {
    const h = openFive(3, 0.4);
    h.model.setPages(five.filter((p) => p.id !== "c"), "edit");
    userScroll(h, 24 + 3 * 1072); // now on "e", page 4 of 4
    expect(h.state.page).toBe(4);
    h.model.setPages(five, "edit");
    expect(h.state.page).toBe(5);
    expect(h.surface.scrollTop).toBe(24 + 4 * 1072);
  });

  test("deleting the last pages falls back to the survivor before them", () => {
    const h = openFive(5, 0.2);
    h.model.setPages(five.slice(0, 3), "edit");
    expect(h.state.page).toBe(3);
  });

  test("inserting before the current page keeps it in view at the same fraction", () => {
    const h = openFive(2, 0.5);
    const fy = (h.surface.scrollTop - (24 + 1072)) / 1056;
    const inserted = [...pagesOf([letter], ["x"]), ...five];
    h.model.setPages(inserted, "edit");
    expect(h.state.page).toBe(3);
    expect((h.surface.scrollTop - (24 + 2 * 1072)) / 1056).toBeCloseTo(fy, 6);
  });

  test("a change that leaves the layout alone keeps the horizontal scroll", () => {
    const h = open({ sizes: [], initial: { page: 2, offset: 0.1, zoomMode: "custom", scale: 3 } });
    h.model.setPages(five, "edit");
    h.surface.scrollTo(0, h.surface.scrollTop);
    const before = { left: h.surface.scrollLeft, top: h.surface.scrollTop };
    h.model.setPages(five.map((p) => ({ ...p })), "edit");
    expect({ left: h.surface.scrollLeft, top: h.surface.scrollTop }).toEqual(before);
  });

  test("final sizes that differ keep the point at the top left", () => {
    const h = openFive(3, 0.5);
    const wide = five.map((p, i) => (i === 0 ? { ...p, size: { width: 612, height: 396 } } : p));
    h.model.setPages(wide, "sizes");
    // page 1 lost 528 px, page 3 keeps its fraction
    expect(h.surface.scrollTop).toBeCloseTo(24 + 2 * 1072 + 528 - 528, 6);
    expect(h.state.page).toBe(3);
  });
});

describe("reading positions", () => {
  test("each range update reports page, clamped offset, mode and the zoom in effect", () => {
    const h = open();
    userScroll(h, 24 + 2 * 1072 * h.model.zoom);
    const last = h.positions.at(-1)!;
    expect(last.page).toBe(3);
    expect(last.zoomMode).toBe("auto");
    expect(last.scale).toBeCloseTo(944 / 816, 10);
    expect(last.offset).toBeGreaterThanOrEqual(-1);
    expect(last.offset).toBeLessThanOrEqual(1);
  });

  test("scroll events are coalesced to one update per frame", () => {
    const h = open();
    const count = h.positions.length;
    h.surface.scrollTo(0, 100);
    h.model.scrolled();
    h.surface.scrollTo(0, 200);
    h.model.scrolled();
    expect(h.positions.length).toBe(count);
    h.frames.run();
    expect(h.positions.length).toBe(count + 1);
  });
});
