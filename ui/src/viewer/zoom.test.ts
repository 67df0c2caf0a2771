import { describe, expect, test } from "vitest";
import { MAX_ZOOM, MIN_ZOOM } from "./constants";
import { clampZoom, wheelZoomFactor, zoomForMode, zoomInStep, zoomOutStep, type ZoomInputs } from "./zoom";

const letter = { width: 612, height: 792 };
const base: ZoomInputs = {
  mode: "auto",
  scale: 1,
  sizes: [letter],
  viewportWidth: 1000,
  viewportHeight: 800,
  referenceWidth: 612,
};

describe("zoom of a mode", () => {
  test.each([
    ["auto on 1000 px: 944 px across 816 px", { viewportWidth: 1000 }, 1.156863],
    ["auto caps at 1.25", { viewportWidth: 2000 }, 1.25],
    ["auto follows the reference width, not the widest page", { sizes: [letter, { width: 1224, height: 792 }] }, 1.156863],
    ["fit-width uses the widest page: 944 px across 1632 px", { mode: "fit-width", sizes: [letter, { width: 1224, height: 792 }] }, 0.578431],
    ["fit-width is not capped: 1944 px across 816 px", { mode: "fit-width", viewportWidth: 2000 }, 2.382353],
    ["fit-page takes the height when smaller: 752 px down 1056 px", { mode: "fit-page" }, 0.712121],
    ["fit-page takes the width when smaller: 444 px across 816 px", { mode: "fit-page", viewportWidth: 500 }, 0.544118],
    ["fit-page: widest and tallest independently", { mode: "fit-page", viewportHeight: 5000, sizes: [{ width: 100, height: 2000 }, { width: 612, height: 10 }] }, 1.156863],
    ["custom uses its scale", { mode: "custom", scale: 2.5 }, 2.5],
    ["custom is clamped", { mode: "custom", scale: 20 }, 8],
    ["no pages: the scale", { sizes: [], scale: 1.5 }, 1.5],
    ["viewport width 0: the scale", { mode: "fit-width", viewportWidth: 0, scale: 0.01 }, 0.1],
    ["a huge page clamps to the minimum", { mode: "fit-width", sizes: [{ width: 1e6, height: 10 }] }, 0.1],
  ] as const)("%s", (_name, change, expected) => {
    expect(zoomForMode({ ...base, ...(change as Partial<ZoomInputs>) })).toBeCloseTo(expected, 6);
  });

  test("auto on a 1000 px viewport is about 1.157", () => {
    expect(zoomForMode(base)).toBeCloseTo(1.157, 3);
  });
});

describe("zoom steps", () => {
  test.each([
    [1, 1.1],
    [1.004, 1.1],
    [1.006, 1.1],
    [1.0999, 1.25],
    [0.05, 0.1],
    [6.4, 8],
    [8, 8],
  ])("zoom in from %s gives %s", (from, to) => expect(zoomInStep(from)).toBe(to));

  test.each([
    [1, 0.9],
    [0.996, 0.9],
    [1.004, 0.9],
    [1.006, 1],
    [0.25, 0.1],
    [0.1, 0.1],
    [9, 8],
  ])("zoom out from %s gives %s", (from, to) => expect(zoomOutStep(from)).toBe(to));
});

describe("wheel factor", () => {
  test("scrolling up zooms in, down zooms out", () => {
    expect(wheelZoomFactor(-100, 0)).toBeCloseTo(1.246077, 6); // e^0.22
    expect(wheelZoomFactor(50, 0)).toBeCloseTo(0.895834, 6); // e^-0.11
  });
  test("deltas are clamped to ±100 units, lines count 33 units", () => {
    expect(wheelZoomFactor(-5000, 0)).toBe(wheelZoomFactor(-100, 0));
    expect(wheelZoomFactor(1, 1)).toBeCloseTo(0.929973, 6); // e^-(33 * 0.0022)
    expect(wheelZoomFactor(4, 1)).toBe(wheelZoomFactor(100, 0));
  });
  test("clamp keeps zooms inside the limits", () => {
    expect(clampZoom(0)).toBe(MIN_ZOOM);
    expect(clampZoom(100)).toBe(MAX_ZOOM);
    expect(clampZoom(Number.NaN)).toBe(1);
  });
});
