import { describe, expect, test } from "vitest";
import { baseName, folderOf, relativeTime } from "./relativeTime";

const NOW = Date.UTC(2025, 5, 15, 12, 0, 0);
const S = 1000;
const M = 60 * S;
const H = 60 * M;
const D = 24 * H;

describe("relativeTime (en)", () => {
  test.each([
    [0, "Just now"],
    [59 * S, "Just now"],
    [-5 * M, "Just now"],
    [60 * S, "1 minute ago"],
    [59 * M + 59 * S, "59 minutes ago"],
    [H, "1 hour ago"],
    [23 * H, "23 hours ago"],
    [D, "yesterday"],
    [2 * D + H, "2 days ago"],
    [6 * D + 23 * H, "6 days ago"],
  ])("%i ms ago reads %s", (ago, text) => {
    expect(relativeTime(NOW - ago, NOW, "en")).toBe(text);
  });

  test("a week or more shows the date", () => {
    const at = NOW - 7 * D;
    expect(relativeTime(at, NOW, "en")).toBe("6/8/2025");
  });
});

describe("path parts", () => {
  test.each([
    ["/home/u/docs/report.pdf", "/home/u/docs", "report.pdf"],
    ["C:\\Users\\u\\a.pdf", "C:\\Users\\u", "a.pdf"],
    ["a.pdf", "", "a.pdf"],
    ["/a.pdf", "", "a.pdf"],
  ])("%s", (path, folder, name) => {
    expect(folderOf(path)).toBe(folder);
    expect(baseName(path)).toBe(name);
  });
});
