// @vitest-environment jsdom
import { expect, test, vi } from "vitest";
import { emitForTest } from "./bridge";
import * as win from "./window";

test("without the host, window operations do nothing except the title", async () => {
  await win.setWindowTitle("● a.pdf — Korvia Viewer");
  expect(document.title).toBe("● a.pdf — Korvia Viewer");
  await expect(win.showWindow()).resolves.toBeUndefined();
  await expect(win.setCloseGuard(true)).resolves.toBeUndefined();
  await expect(win.isWindowMaximized()).resolves.toBe(false);
});

test("window events reach their handlers until unsubscribed", () => {
  const maximized = vi.fn();
  const close = vi.fn();
  const stopMax = win.onMaximizedChange(maximized);
  const stopClose = win.onCloseRequested(close);
  emitForTest("window-maximized", { maximized: true });
  emitForTest("window-maximized", { maximized: false });
  emitForTest("close-requested", null);
  stopMax();
  stopClose();
  emitForTest("window-maximized", { maximized: true });
  emitForTest("close-requested", null);
  expect(maximized.mock.calls).toEqual([[true], [false]]);
  expect(close).toHaveBeenCalledTimes(1);
});
