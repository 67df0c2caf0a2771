import { describe, expect, test } from "vitest";
import { autoScrollStep, clampInside, passedThreshold } from "./dragMath";
import { renderingWidth, thumbnailKey } from "./thumbnailKey";

describe("drag threshold", () => {
  test.each([
    [4, 0, false],
    [0, -4, false],
    [3, 3, false],
    [3, 4, true],
    [5, 0, true],
    [0, 5, true],
  ])("a move of (%i, %i) starts a drag: %s", (dx, dy, starts) => {
    expect(passedThreshold(dx, dy)).toBe(starts);
  });
});

describe("autoScrollStep for a list from 100 to 600", () => {
  test.each([
    ["middle", 350, 0],
    ["just outside the top zone", 148, 0],
    ["10 px into the top zone", 138, -5],
    ["at the top edge", 100, -24],
    ["above the list", 20, -24],
    ["10 px into the bottom zone", 562, 5],
    ["at the bottom edge", 600, 24],
    ["below the list", 900, 24],
  ])("%s", (_name, y, step) => {
    expect(autoScrollStep(y, 100, 600)).toBe(step);
  });
});

test.each([
  [50, 100],
  [300, 300],
  [700, 599],
])("pointer height %i is clamped to %i inside 100..600", (y, clamped) => {
  expect(clampInside(y, 100, 600)).toBe(clamped);
});

describe("thumbnail rendering width and key", () => {
  test.each([
    [152, 1, 256],
    [128, 1, 128],
    [100, 1, 128],
    [152, 2, 384],
    [150, 1.25, 256],
    [384, 1, 384],
    [385, 1, 512],
    [60, 0, 128],
  ])("displayed %i at ratio %f renders %i wide", (width, ratio, rendered) => {
    expect(renderingWidth(width, ratio)).toBe(rendered);
  });

  test("small width changes keep the key", () => {
    expect(renderingWidth(140, 1)).toBe(renderingWidth(152, 1));
  });

  test.each([
    ["p3:0", false, 256, "p3:0@256"],
    ["p3:90:m2", false, 256, "p3:90:m2@256"],
    ["p3:90:m2", true, 256, "p3:90:m2:bare@256"],
  ])("%s hidden=%s at %i", (look, hidden, width, key) => {
    expect(thumbnailKey(look, hidden, width)).toBe(key);
  });
});
