// Substitutes for host commands when the UI runs in a plain browser (no desktop host).
import { HostError } from "./bridge";
import type { AppInfo, PlatformInfo, Position, PositionInput, RecentFile } from "./types";

export const RECENT_KEY = "korvia.recent";
export const POSITIONS_KEY = "korvia.positions";
const RECENT_LIMIT = 20;
const POSITIONS_LIMIT = 1000;

export const NOTICES_UNAVAILABLE = "Third-party notices are installed with the app.";
export const FEEDBACK_UNAVAILABLE = "Send feedback works in the installed app.";

/** Same rule as the host: equal length and equal ignoring ASCII letter case. */
export function samePath(a: string, b: string): boolean {
  return a.length === b.length && a.replace(/[A-Z]/g, (c) => c.toLowerCase()) === b.replace(/[A-Z]/g, (c) => c.toLowerCase());
}

function storage(): Storage | null {
  try {
    return typeof localStorage === "undefined" ? null : localStorage;
  } catch {
    return null;
  }
}

function readJson(key: string): unknown {
  const raw = storage()?.getItem(key);
  if (raw == null) return null;
  try {
    return JSON.parse(raw) as unknown;
  } catch {
    return null;
  }
}

function writeJson(key: string, value: unknown): void {
  try {
    storage()?.setItem(key, JSON.stringify(value));
  } catch {
    // A full or disabled storage loses only convenience data; the caller still gets its answer.
  }
}

function isRecentFile(value: unknown): value is RecentFile {
  const v = value as RecentFile | null;
  return (
    typeof v === "object" && v !== null && typeof v.path === "string" && typeof v.name === "string" && typeof v.openedAt === "number"
  );
}

function isPosition(value: unknown): value is Position {
  const v = value as Position | null;
  return (
    typeof v === "object" &&
    v !== null &&
    typeof v.page === "number" &&
    typeof v.offset === "number" &&
    typeof v.zoomMode === "string" &&
    typeof v.scale === "number" &&
    typeof v.updatedAt === "number"
  );
}

export function platformInfo(): PlatformInfo {
  return { os: "browser", backdrop: false };
}

export function appInfo(): AppInfo {
  return { version: "dev", os: typeof navigator === "undefined" ? "browser" : navigator.userAgent };
}

export function recentList(): RecentFile[] {
  const stored = readJson(RECENT_KEY);
  return Array.isArray(stored) ? stored.filter(isRecentFile) : [];
}

export function recentAdd(path: string, name: string, now = Date.now()): RecentFile[] {
  const list = [{ path, name, openedAt: now }, ...recentList().filter((f) => !samePath(f.path, path))].slice(0, RECENT_LIMIT);
  writeJson(RECENT_KEY, list);
  return list;
}

export function recentRemove(path: string): RecentFile[] {
  const list = recentList().filter((f) => !samePath(f.path, path));
  writeJson(RECENT_KEY, list);
  return list;
}

export function recentClear(): null {
  writeJson(RECENT_KEY, []);
  return null;
}

function positions(): Record<string, Position> {
  const stored = readJson(POSITIONS_KEY);
  if (typeof stored !== "object" || stored === null || Array.isArray(stored)) return {};
  return Object.fromEntries(Object.entries(stored).filter(([, p]) => isPosition(p))) as Record<string, Position>;
}

export function positionGet(key: string): Position | null {
  return Object.hasOwn(positions(), key) ? positions()[key] : null;
}

export function positionSet(key: string, position: PositionInput, now = Date.now()): null {
  const entry: Position = {
    page: position.page,
    offset: position.offset ?? 0,
    zoomMode: position.zoomMode,
    scale: position.scale,
    updatedAt: now,
  };
  const map = { ...positions(), [key]: entry };
  const keys = Object.keys(map);
  if (keys.length > POSITIONS_LIMIT) {
    const oldest = keys.sort((a, b) => map[a].updatedAt - map[b].updatedAt).slice(0, keys.length - POSITIONS_LIMIT);
    for (const k of oldest) delete map[k];
  }
  writeJson(POSITIONS_KEY, map);
  return null;
}

export function openThirdPartyNotices(): never {
  throw new HostError(NOTICES_UNAVAILABLE);
}

export function sendFeedback(): never {
  throw new HostError(FEEDBACK_UNAVAILABLE);
}

/** Saving without the host hands the bytes to the browser as a download. */
export function downloadBytes(name: string, bytes: Uint8Array, type = "application/pdf"): void {
  const url = URL.createObjectURL(new Blob([bytes as BlobPart], { type }));
  const link = document.createElement("a");
  link.href = url;
  link.download = name;
  link.style.display = "none";
  document.body.append(link);
  link.click();
  link.remove();
  // The download has started reading the blob by now; keep it a moment for slower browsers.
  setTimeout(() => URL.revokeObjectURL(url), 10_000);
}
