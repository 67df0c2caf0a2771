import { expect, test } from "vitest";
import { matchScrollDelta, pageOutsideViewport } from "./searchScroll";

const viewport = { left: 0, top: 100, width: 900, height: 600 };

test.each([
  ["well inside", { left: 100, top: 400, width: 50, height: 20 }, { dx: 0, dy: 0 }],
  ["too close to the top", { left: 100, top: 150, width: 50, height: 20 }, { dx: 0, dy: -150 }],
  ["too close to the bottom", { left: 100, top: 620, width: 50, height: 20 }, { dx: 0, dy: 320 }],
  ["far below", { left: 100, top: 3000, width: 50, height: 20 }, { dx: 0, dy: 2700 }],
  ["right of the viewport", { left: 1000, top: 400, width: 50, height: 20 }, { dx: 550, dy: 0 }],
  ["left of the viewport", { left: -80, top: 400, width: 50, height: 20 }, { dx: -530, dy: 0 }],
])("%s", (_name, element, delta) => expect(matchScrollDelta(element, viewport)).toEqual(delta));

test.each([
  [0, 100, 200, 600, true],
  [150, 100, 200, 600, false],
  [800, 100, 200, 600, true],
  [799, 100, 200, 600, false],
])("page at %s (%s high) with viewport at %s: outside %s", (top, height, scroll, vh, outside) =>
  expect(pageOutsideViewport(top, height, scroll, vh)).toBe(outside),
);
