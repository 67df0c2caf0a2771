import { expect, test } from "vitest";
import { windowTitle } from "./windowTitle";

test.each([
  [null, "Korvia Viewer"],
  [{ title: "report.pdf", dirty: false }, "report.pdf — Korvia Viewer"],
  [{ title: "report.pdf", dirty: true }, "● report.pdf — Korvia Viewer"],
])("%o", (active, title) => {
  expect(windowTitle(active)).toBe(title);
});
