// Real key presses on the app's X display through xdotool (WebKitWebDriver has no keyboard
// actions for this port), so shortcuts and inputs see the events a user's keyboard makes.

import { execFileSync } from "node:child_process";
import type { RunningApp } from "../e2e/harness";

function xdotool(app: RunningApp, args: string[]): string {
  return execFileSync("xdotool", args, { env: app.env, encoding: "utf8" });
}

/** Gives the program's window the keyboard focus. */
export function focusWindow(app: RunningApp): void {
  const windows = xdotool(app, ["search", "--name", "Korvia Viewer"]).trim().split("\n");
  const window = windows[windows.length - 1];
  if (!window) throw new Error("the program's window was not found on its display");
  xdotool(app, ["windowfocus", "--sync", window]);
}

/** Presses keys named as xdotool names them, e.g. "ctrl+f", "Return", "Escape". */
export function press(app: RunningApp, ...keys: string[]): void {
  xdotool(app, ["key", "--clearmodifiers", ...keys]);
}

export function typeText(app: RunningApp, text: string): void {
  xdotool(app, ["type", "--delay", "0", "--clearmodifiers", text]);
}
