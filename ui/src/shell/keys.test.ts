import { describe, expect, test, vi } from "vitest";
import { decideKey, keyName, runKey, type KeyOrigin, type ShortcutTable } from "./keys";

const key = (k: string, mods: Partial<Record<"ctrl" | "meta" | "alt" | "shift", boolean>> = {}) => ({
  key: k,
  ctrlKey: mods.ctrl ?? false,
  metaKey: mods.meta ?? false,
  altKey: mods.alt ?? false,
  shiftKey: mods.shift ?? false,
});

describe("keyName", () => {
  test.each([
    [key("s", { ctrl: true, shift: true }), "Ctrl+Shift+S"],
    [key("S", { ctrl: true, shift: true }), "Ctrl+Shift+S"],
    [key("ArrowUp", { alt: true }), "Alt+ArrowUp"],
    [key("+", { ctrl: true }), "Ctrl+="],
    [key("+", { ctrl: true, shift: true }), "Ctrl+Shift+="],
    [key("=", { ctrl: true }), "Ctrl+="],
    [key("-", { ctrl: true }), "Ctrl+-"],
    [key("o", { meta: true }), "Ctrl+O"],
    [key("s", { ctrl: true, alt: true }), "Ctrl+Alt+S"],
    [key("F3", { shift: true }), "Shift+F3"],
    [key("Delete"), "Delete"],
    [key("Tab", { ctrl: true, shift: true }), "Ctrl+Shift+Tab"],
  ])("%o is %s", (input, name) => {
    expect(keyName(input)).toBe(name);
  });
});

describe("decideKey", () => {
  const find = vi.fn();
  const zoomIn = vi.fn();
  const rotate = vi.fn();
  const del = vi.fn();
  const table: ShortcutTable = { "Ctrl+F": find, "Ctrl+=": zoomIn, "Ctrl+R": rotate, Delete: del, "Ctrl+Shift+R": () => {} };

  test.each<[string, KeyOrigin, unknown, boolean]>([
    ["Ctrl+F", "page", find, false],
    ["Ctrl+Shift+F", "page", find, false],
    ["Ctrl+Shift+=", "page", zoomIn, false],
    ["Ctrl+R", "page", rotate, false],
    ["Ctrl+Q", "page", null, false],
    // Inside a dialog only the reserved keys are touched, and only to stop the browser.
    ["Ctrl+R", "dialog", null, true],
    ["Ctrl+Shift+L", "dialog", null, true],
    ["Ctrl+F", "dialog", null, false],
    ["Delete", "dialog", null, false],
    // Inside an editable element the editing keys stay with the element.
    ["Ctrl+R", "editable", null, true],
    ["Ctrl+L", "editable", null, true],
    ["Ctrl+A", "editable", null, false],
    ["Ctrl+Shift+Z", "editable", null, false],
    ["Delete", "editable", null, false],
    ["Ctrl+Shift+ArrowLeft", "editable", null, false],
    ["Alt+Home", "editable", null, false],
    ["Ctrl+F", "editable", find, false],
    ["Ctrl+=", "editable", zoomIn, false],
    ["Delete", "page", del, false],
  ])("%s from %s", (name, origin, handler, suppress) => {
    expect(decideKey(name, origin, table)).toEqual({ handler, suppress });
  });
});

describe("runKey", () => {
  test("suppresses the default unless the handler reports it did not handle the key", () => {
    const table: ShortcutTable = { Escape: () => false, F3: () => undefined, Backspace: () => true };
    expect(runKey("Escape", "page", table)).toBe(false);
    expect(runKey("F3", "page", table)).toBe(true);
    expect(runKey("Shift+F3", "page", table)).toBe(true);
    expect(runKey("Backspace", "page", table)).toBe(true);
    expect(runKey("X", "page", table)).toBe(false);
  });

  test("handlers learn the origin", () => {
    const handler = vi.fn(() => true);
    runKey("Ctrl+Alt+S", "editable", { "Ctrl+Alt+S": handler });
    expect(handler).toHaveBeenCalledWith("editable");
  });
});
