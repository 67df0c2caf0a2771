import { describe, expect, it } from "vitest";
import { isBlankText, noteCardPosition, textBoxEditorGeometry } from "./editorPlacement";
import { boxFrame } from "../markup/boxFrame";

describe("text box editor placement", () => {
  it.each([
    // frame 100 × 40 at scale 1.5: 150 × 60 around the centre
    ["upright", { x: 0, y: 0, w: 100, h: 40 }, 0, 0, 0],
    ["on a page viewed turned 90", { x: 0, y: 0, w: 40, h: 100 }, 90, 90, 0],
    ["turned on an upright view", { x: 0, y: 0, w: 40, h: 100 }, 90, 0, 270],
    ["upright box on a page viewed at 270", { x: 0, y: 0, w: 100, h: 40 }, 0, 270, 270],
  ])("%s", (_name, rect, boxRotation, viewRotation, rotate) => {
    const geometry = textBoxEditorGeometry(boxFrame(rect, boxRotation), { x: 300, y: 200 }, 1.5, viewRotation, boxRotation, 12);
    expect(geometry).toEqual({ left: 225, top: 170, width: 150, height: 60, rotate, padding: 3, fontSize: 18 });
  });
});

describe("note card placement", () => {
  const page = { width: 600, height: 800 };
  it.each([
    ["right of the icon", { left: 100, top: 50, right: 120 }, { left: 128, top: 50 }],
    ["left when it would leave the page", { left: 400, top: 50, right: 420 }, { left: 172, top: 50 }],
    ["kept inside the page's bottom", { left: 100, top: 700, right: 120 }, { left: 128, top: 656 }],
    ["kept inside the page's top", { left: 100, top: -10, right: 120 }, { left: 128, top: 4 }],
  ])("%s", (_name, icon, expected) => {
    expect(noteCardPosition(icon, page)).toEqual(expected);
  });
});

describe("blank text", () => {
  it.each([
    ["", true],
    [" \n\t ", true],
    ["\u00a0", true],
    ["a", false],
    [" ب ", false],
  ])("%j is blank: %s", (text, blank) => {
    expect(isBlankText(text)).toBe(blank);
  });
});
