import { describe, expect, test } from "vitest";
import { estimatedSizes, LETTER_SIZE } from "./pageSizes";

const A = { width: 300, height: 400 };
const B = { width: 500, height: 200 };
const C = { width: 100, height: 100 };
const _ = undefined;

describe("estimated page sizes", () => {
  test.each([
    { name: "all measured", measured: [A, B, C], sizes: [A, B, C] },
    { name: "only page 1 measured", measured: [A, _, _, _], sizes: [A, A, A, A] },
    { name: "a gap takes the page before it", measured: [A, B, _, _, C, _], sizes: [A, B, B, B, C, C] },
    { name: "pages before the first measured one take its size", measured: [_, _, B, _], sizes: [B, B, B, B] },
    { name: "nothing measured", measured: [_, _], sizes: [LETTER_SIZE, LETTER_SIZE] },
    { name: "no pages", measured: [], sizes: [] },
  ])("$name", ({ measured, sizes }) => {
    expect(estimatedSizes(measured)).toEqual(sizes);
  });
});
