import { describe, expect, it } from "vitest";
import { inkArtFromStrokes } from "./inkArt";
import { defaultSignatureName } from "./names";
import { movedIds } from "./store";
import { artFromWire, artToWire, base64ToBytes, bytesToBase64, savedFromWire, type SavedSignature } from "./wire";

describe("default names", () => {
  it.each([
    ["ink", [], "Drawn"],
    ["ink", ["Drawn", "Drawn 3"], "Drawn 2"],
    ["ink", ["Drawn", "Drawn 2", "Typed"], "Drawn 3"],
    ["text", ["Drawn"], "Typed"],
    ["image", ["Image", "Image 2"], "Image 3"],
    ["image", ["image"], "Image"],
  ] as const)("%s art with %j saved is %s", (type, saved, name) => {
    expect(defaultSignatureName(type, saved)).toBe(name);
  });
});

describe("drawn art", () => {
  it("turns a single tap into one point in a 5 × 5 box", () => {
    expect(inkArtFromStrokes([[{ x: 100, y: 70 }]], "#000000")).toEqual({
      type: "ink",
      strokes: [[{ x: 2.5, y: 2.5 }]],
      strokeWidth: 2.5,
      w: 5,
      h: 5,
      color: "#000000",
    });
  });

  it("moves strokes into their own box with y upward, drops empty strokes and rounds", () => {
    const art = inkArtFromStrokes([[{ x: 10, y: 20 }, { x: 30.123, y: 40 }], [], [{ x: 20, y: 30 }]], "#1d3f9a");
    expect(art).toEqual({
      type: "ink",
      strokes: [[{ x: 2.5, y: 22.5 }, { x: 22.62, y: 2.5 }], [{ x: 12.5, y: 12.5 }]],
      strokeWidth: 2.5,
      w: 25.12,
      h: 25,
      color: "#1d3f9a",
    });
  });

  it("has no art without strokes", () => {
    expect(inkArtFromStrokes([], "#000000")).toBeNull();
    expect(inkArtFromStrokes([[], []], "#000000")).toBeNull();
  });
});

describe("wire form", () => {
  it("sends picture bytes as padded standard base64 and reads them back", () => {
    expect(bytesToBase64(new Uint8Array([1, 2, 3, 255, 254]))).toBe("AQID//4=");
    expect([...base64ToBytes("AQID//4=")]).toEqual([1, 2, 3, 255, 254]);
    const art = { type: "image" as const, png: new Uint8Array([137, 80, 78, 71]), w: 3, h: 2 };
    expect(artToWire(art)).toEqual({ type: "image", png: "iVBORw==", w: 3, h: 2 });
    expect(artFromWire(artToWire(art))).toEqual(art);
  });

  it("passes drawn and typed art unchanged", () => {
    const typed = { type: "text" as const, text: "Ann", font: "Caveat" as const, color: "#000000" };
    expect(artToWire(typed)).toBe(typed);
    expect(artFromWire(typed)).toEqual(typed);
  });

  it("leaves out saved entries whose art this program cannot draw", () => {
    const list = savedFromWire([
      { id: "sig-1", name: "Mine", createdAt: 1, art: { type: "image", png: "AQ==", w: 1, h: 1 } },
      { id: "sig-2", name: "Odd", createdAt: 2, art: { type: "text", text: "x", font: "Comic" } },
      { id: "sig-3", name: "Bad", createdAt: 3, art: { type: "image", png: "%%%", w: 1, h: 1 } },
    ]);
    expect(list.map((s) => s.id)).toEqual(["sig-1"]);
    expect(list[0].art).toEqual({ type: "image", png: new Uint8Array([1]), w: 1, h: 1 });
  });
});

describe("moving a saved signature", () => {
  const list = ["a", "b", "c"].map((id) => ({ id }) as SavedSignature);
  it.each([
    ["b", -1, ["b", "a", "c"]],
    ["b", 1, ["a", "c", "b"]],
    ["a", -1, ["a", "b", "c"]],
    ["c", 1, ["a", "b", "c"]],
  ] as const)("%s by %i", (id, by, ids) => {
    expect(movedIds(list, id, by)).toEqual(ids);
  });
});
