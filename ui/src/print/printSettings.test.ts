import { describe, expect, it } from "vitest";
import { marginLabel, parseStoredMargin } from "./printSettings";

describe("parseStoredMargin", () => {
  it.each([
    [null, 0.2],
    ["not json", 0.2],
    ['{"marginIn":0.5}', 0.5],
    ['{"marginIn":1}', 1],
    ['{"marginIn":"1"}', 1],
    ['{"marginIn":0.3}', 0.2],
    ["[]", 0.2],
    ["null", 0.2],
  ])("reads %s as %s", (text, expected) => {
    expect(parseStoredMargin(text)).toBe(expected);
  });
});

describe("marginLabel", () => {
  it("marks the default", () => {
    expect([0.2, 0.5, 1].map(marginLabel)).toEqual(["0.2 in (default)", "0.5 in", "1 in"]);
  });
});
