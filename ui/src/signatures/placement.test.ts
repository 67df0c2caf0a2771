import { describe, expect, it } from "vitest";
import { placedSignature } from "./placement";

const ink = { type: "ink" as const, strokes: [[{ x: 1, y: 1 }]], strokeWidth: 2.5, w: 100, h: 40, color: "#1d3f9a" };
const picture = { type: "image" as const, png: new Uint8Array([137]), w: 400, h: 100 };

describe("placing a signature", () => {
  it.each([
    ["drawn art upright", ink, 0, { x: 250, y: 380, w: 100, h: 40 }, undefined, "#1d3f9a"],
    ["drawn art on a page viewed turned", ink, 90, { x: 280, y: 350, w: 40, h: 100 }, 90, "#1d3f9a"],
    ["a picture at 96 pixels per inch", picture, 0, { x: 150, y: 362.5, w: 300, h: 75 }, undefined, "#000000"],
  ] as const)("%s", (_name, art, rotation, rect, itemRotation, color) => {
    const item = placedSignature(art, { x: 300, y: 400 }, rotation, "m7");
    expect(item).toMatchObject({ id: "m7", kind: "signature", rect, color, lock: false, opacity: 1 });
    expect(item.rotation).toBe(itemRotation);
  });
});
