import { describe, expect, test } from "vitest";
import { colorString, fileAnnotationFrom, normalizeRect, type EngineAnnotation } from "./fileAnnotation";

const base = { id: "12R", rect: [10, 20, 110, 70], color: new Uint8ClampedArray([255, 0, 0]) };
const convert = (data: EngineAnnotation, rotate = 0) => fileAnnotationFrom(data, rotate)?.markup ?? null;

describe("file annotation records", () => {
  test.each([
    { name: "no id", data: { subtype: "Square", rect: [0, 0, 1, 1] } },
    { name: "no subtype", data: { id: "3R" } },
  ])("annotations without $name are skipped", ({ data }) => {
    expect(fileAnnotationFrom(data, 0)).toBeNull();
  });

  test("ref, subtype and the normalised rect; unconvertible subtypes have null markup", () => {
    expect(fileAnnotationFrom({ id: "7R2", subtype: "Link", rect: [100, 80, 20, 10] }, 0)).toEqual({
      ref: "7R2",
      subtype: "Link",
      rect: { x: 20, y: 10, w: 80, h: 70 },
      markup: null,
    });
  });

  test.each([
    { rect: [1, 2, 3], expected: { x: 0, y: 0, w: 0, h: 0 } },
    { rect: null, expected: { x: 0, y: 0, w: 0, h: 0 } },
    { rect: [5, 6, 1, 2], expected: { x: 1, y: 2, w: 4, h: 4 } },
  ])("rect $rect", ({ rect, expected }) => {
    expect(normalizeRect(rect)).toEqual(expected);
  });

  test.each([
    { color: [255, 128, 0], expected: "#ff8000" },
    { color: [300, -5, 127.6], expected: "#ff0080" },
    { color: [1, 2], expected: "#abcdef" },
    { color: null, expected: "#abcdef" },
  ])("colour $color", ({ color, expected }) => {
    expect(colorString(color, "#abcdef")).toBe(expected);
  });
});

describe("conversion to markup items", () => {
  test.each([
    {
      name: "highlight with 16 quad numbers gives two quads, opacity and text",
      data: { ...base, subtype: "Highlight", opacity: 0.5, contentsObj: { str: "note" }, quadPoints: [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16] },
      expected: { id: "f12R", origin: "12R", kind: "highlight", color: "#ff0000", opacity: 0.5, quads: [[1, 2, 3, 4, 5, 6, 7, 8], [9, 10, 11, 12, 13, 14, 15, 16]], text: "note" },
    },
    {
      name: "underline with 7 quad numbers uses its rect; default colour black",
      data: { id: "4R", subtype: "Underline", rect: [10, 20, 110, 70], quadPoints: [1, 2, 3, 4, 5, 6, 7] },
      expected: { id: "f4R", origin: "4R", kind: "underline", color: "#000000", opacity: 1, quads: [[10, 70, 110, 70, 10, 20, 110, 20]] },
    },
    {
      name: "highlight without colour is yellow",
      data: { id: "5R", subtype: "Highlight", rect: [0, 0, 1, 1] },
      expected: { id: "f5R", origin: "5R", kind: "highlight", color: "#ffd400", opacity: 1, quads: [[0, 1, 1, 1, 0, 0, 1, 0]] },
    },
    {
      name: "strike-out",
      data: { ...base, subtype: "StrikeOut", contentsObj: { str: "" } },
      expected: { id: "f12R", origin: "12R", kind: "strikeout", color: "#ff0000", opacity: 1, quads: [[10, 70, 110, 70, 10, 20, 110, 20]] },
    },
    {
      name: "text note at the top-left corner",
      data: { id: "6R", subtype: "Text", rect: [10, 20, 30, 40], contentsObj: { str: "hi" } },
      expected: { id: "f6R", origin: "6R", kind: "note", color: "#ffd400", opacity: 1, at: { x: 10, y: 40 }, text: "hi" },
    },
    {
      name: "free text takes the default appearance's size and colour",
      data: { ...base, subtype: "FreeText", defaultAppearanceData: { fontSize: 14, fontColor: [0, 0, 255] }, contentsObj: { str: "T" } },
      expected: { id: "f12R", origin: "12R", kind: "freetext", color: "#0000ff", opacity: 1, rect: { x: 10, y: 20, w: 100, h: 50 }, text: "T", fontSize: 14 },
    },
    {
      name: "free text on a turned page: size 0 falls back to 12, rotation from the page",
      data: { ...base, subtype: "FreeText", defaultAppearanceData: { fontSize: 0, fontColor: null } },
      rotate: 450,
      expected: { id: "f12R", origin: "12R", kind: "freetext", color: "#000000", opacity: 1, rect: { x: 10, y: 20, w: 100, h: 50 }, text: "", fontSize: 12, rotation: 90 },
    },
    {
      name: "square: inset by half the border, interior colour, opacity",
      data: { ...base, subtype: "Square", borderStyle: { width: 4 }, interiorColor: [0, 0, 255], opacity: 0.4 },
      expected: { id: "f12R", origin: "12R", kind: "square", color: "#ff0000", opacity: 0.4, rect: { x: 12, y: 22, w: 96, h: 46 }, strokeWidth: 4, fill: "#0000ff" },
    },
    {
      name: "square without colour has no outline; a short interior colour is white",
      data: { id: "8R", subtype: "Square", rect: [0, 0, 10, 10], color: null, interiorColor: [] },
      expected: { id: "f8R", origin: "8R", kind: "square", color: "#000000", opacity: 1, rect: { x: 0.5, y: 0.5, w: 9, h: 9 }, strokeWidth: 0, fill: "#ffffff" },
    },
    {
      name: "circle: the inset is capped at half the size",
      data: { ...base, subtype: "Circle", rect: [0, 0, 2, 40], borderStyle: { width: 10 } },
      expected: { id: "f12R", origin: "12R", kind: "circle", color: "#ff0000", opacity: 1, rect: { x: 1, y: 5, w: 0, h: 30 }, strokeWidth: 10, fill: null },
    },
    {
      name: "line keeps file order from its endpoints",
      data: { ...base, subtype: "Line", lineEndpoints: [250, 400, 50, 400], lineCoordinates: [50, 400, 250, 400], lineEndings: ["None", "None"] },
      expected: { id: "f12R", origin: "12R", kind: "line", color: "#ff0000", opacity: 1, from: { x: 250, y: 400 }, to: { x: 50, y: 400 }, strokeWidth: 1, arrow: false },
    },
    {
      name: "line with an arrow only at its start is swapped",
      data: { ...base, subtype: "Line", lineEndpoints: [50, 350, 250, 350], lineEndings: ["OpenArrow", "None"] },
      expected: { id: "f12R", origin: "12R", kind: "line", color: "#ff0000", opacity: 1, from: { x: 250, y: 350 }, to: { x: 50, y: 350 }, strokeWidth: 1, arrow: true },
    },
    {
      name: "line with arrows at both ends keeps file order",
      data: { ...base, subtype: "Line", lineCoordinates: [1, 2, 3, 4], lineEndings: ["ClosedArrow", "OpenArrow"] },
      expected: { id: "f12R", origin: "12R", kind: "line", color: "#ff0000", opacity: 1, from: { x: 1, y: 2 }, to: { x: 3, y: 4 }, strokeWidth: 1, arrow: true },
    },
    {
      name: "ink: pairs of numbers, empty lists dropped",
      data: { ...base, subtype: "Ink", borderStyle: { width: 3 }, inkLists: [[1, 2, 3, 4, 5], [], [6, 7]] },
      expected: { id: "f12R", origin: "12R", kind: "ink", color: "#ff0000", opacity: 1, strokes: [[{ x: 1, y: 2 }, { x: 3, y: 4 }], [{ x: 6, y: 7 }]], strokeWidth: 3 },
    },
  ])("$name", ({ data, rotate, expected }) => {
    expect(convert(data as EngineAnnotation, rotate)).toEqual(expected);
  });

  test.each([
    { name: "a line with fewer than four coordinates", data: { ...base, subtype: "Line", lineCoordinates: [1, 2, 3] } },
    { name: "ink without points", data: { ...base, subtype: "Ink", inkLists: [[], []] } },
    { name: "a stamp", data: { ...base, subtype: "Stamp" } },
  ])("no item for $name", ({ data }) => {
    expect(convert(data)).toBeNull();
  });
});
