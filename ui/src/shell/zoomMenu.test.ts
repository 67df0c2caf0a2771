import { expect, test } from "vitest";
import { isPresetActive, zoomPercent } from "./zoomMenu";

test.each([
  [1, "100%"],
  [1.2549, "125%"],
  [0.333, "33%"],
  [4, "400%"],
])("zoom %f shows %s", (zoom, text) => {
  expect(zoomPercent(zoom)).toBe(text);
});

test.each([
  [1.25, { zoom: 1.25, zoomMode: "custom" as const }, true],
  [1.25, { zoom: 1.2549, zoomMode: "custom" as const }, true],
  [1.25, { zoom: 1.2551, zoomMode: "custom" as const }, false],
  [1, { zoom: 1, zoomMode: "fit-width" as const }, false],
])("preset %f with %o is bold: %s", (preset, state, bold) => {
  expect(isPresetActive(preset, state)).toBe(bold);
});
