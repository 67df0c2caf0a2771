import { describe, expect, test } from "vitest";
import { cmd, formatNumber, smoothStroke } from "./pathString";

describe("number format", () => {
  test.each([
    [3.5, "3.5"],
    [2, "2"],
    [2.004, "2"],
    [1.236, "1.24"],
    [-1.236, "-1.24"],
    [-0, "0"],
    [-0.004, "0"],
    [0.1 + 0.2, "0.3"],
    [1234567.891, "1234567.89"],
    [-2.5, "-2.5"],
  ])("%d is written %s", (value, text) => {
    expect(formatNumber(value)).toBe(text);
  });

  test("commands join numbers with single spaces and no separators between commands", () => {
    expect(cmd("M", 1, -2.5) + cmd("h", 16) + cmd("Z")).toBe("M1 -2.5h16Z");
  });
});

describe("stroke smoothing", () => {
  test.each([
    { name: "empty", points: [], d: "" },
    { name: "one point is a dot", points: [[1, 2]], d: "M1 2L1 2" },
    { name: "two points are a line", points: [[1, 2], [3, 4]], d: "M1 2L3 4" },
    { name: "three points: one curve ending on the last point", points: [[0, 0], [10, 0], [10, 10]], d: "M0 0Q10 0 10 10" },
    {
      name: "four points: curves through midpoints, last on the end",
      points: [[0, 0], [10, 0], [10, 10], [0, 10]],
      d: "M0 0Q10 0 10 5Q10 10 0 10",
    },
  ])("$name", ({ points, d }) => {
    expect(smoothStroke(points.map(([x, y]) => ({ x, y })))).toBe(d);
  });
});
