import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import {
  createSidebarState,
  DEFAULT_SIDEBAR_STATE,
  parseSidebarState,
  SIDEBAR_STORAGE_KEY,
  type KeyValueStorage,
} from "./sidebarState";

describe("parseSidebarState", () => {
  test.each([
    ["nothing stored", null, DEFAULT_SIDEBAR_STATE],
    ["unparsable text", "{open:", DEFAULT_SIDEBAR_STATE],
    ["a JSON array", "[1,2]", DEFAULT_SIDEBAR_STATE],
    ["JSON null", "null", DEFAULT_SIDEBAR_STATE],
    ["a full valid state", '{"open":true,"width":300,"tab":"contents"}', { open: true, width: 300, tab: "contents" }],
    ["open given as a string", '{"open":"true"}', DEFAULT_SIDEBAR_STATE],
    ["open given as 1", '{"open":1}', DEFAULT_SIDEBAR_STATE],
    ["width 1000", '{"width":1000}', { ...DEFAULT_SIDEBAR_STATE, width: 440 }],
    ["width 20", '{"width":20}', { ...DEFAULT_SIDEBAR_STATE, width: 150 }],
    ["width -5", '{"width":-5}', { ...DEFAULT_SIDEBAR_STATE, width: 150 }],
    ["width 0", '{"width":0}', { ...DEFAULT_SIDEBAR_STATE, width: 208 }],
    ["width as text", '{"width":"300"}', { ...DEFAULT_SIDEBAR_STATE, width: 208 }],
    ["width 150.5", '{"width":150.5}', { ...DEFAULT_SIDEBAR_STATE, width: 150.5 }],
    ["tab of another name", '{"tab":"outline"}', DEFAULT_SIDEBAR_STATE],
    ["tab in other case", '{"tab":"Contents"}', DEFAULT_SIDEBAR_STATE],
  ])("%s", (_name, raw, expected) => {
    expect(parseSidebarState(raw)).toEqual(expected);
  });
});

class MemoryStorage implements KeyValueStorage {
  readonly values = new Map<string, string>();
  writes = 0;
  failWrites = false;
  getItem(key: string): string | null {
    return this.values.get(key) ?? null;
  }
  setItem(key: string, value: string): void {
    if (this.failWrites) throw new Error("quota exceeded");
    this.writes++;
    this.values.set(key, value);
  }
}

describe("createSidebarState", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  test("loads the stored state", () => {
    const storage = new MemoryStorage();
    storage.values.set(SIDEBAR_STORAGE_KEY, '{"open":true,"width":1000,"tab":"contents"}');
    expect(createSidebarState(storage).get()).toEqual({ open: true, width: 440, tab: "contents" });
  });

  test("writes the whole state once, 250 ms after the last of several changes", () => {
    const storage = new MemoryStorage();
    const store = createSidebarState(storage);
    store.set({ open: true });
    vi.advanceTimersByTime(200);
    store.set({ width: 300 });
    vi.advanceTimersByTime(249);
    expect(storage.writes).toBe(0);
    vi.advanceTimersByTime(1);
    expect(storage.writes).toBe(1);
    expect(JSON.parse(storage.values.get(SIDEBAR_STORAGE_KEY)!)).toEqual({
      open: true,
      width: 300,
      tab: "thumbnails",
    });
    expect(parseSidebarState(storage.values.get(SIDEBAR_STORAGE_KEY)!)).toEqual(store.get());
  });

  test("a set that changes nothing writes nothing", () => {
    const storage = new MemoryStorage();
    const store = createSidebarState(storage);
    store.set({ open: false, width: 208 });
    vi.advanceTimersByTime(1000);
    expect(storage.writes).toBe(0);
  });

  test("a refused write keeps the state in memory", () => {
    const storage = new MemoryStorage();
    storage.failWrites = true;
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const store = createSidebarState(storage);
    store.set({ tab: "contents" });
    vi.advanceTimersByTime(250);
    expect(store.get().tab).toBe("contents");
    expect(warn).toHaveBeenCalled();
    warn.mockRestore();
  });

  test("works without any storage", () => {
    const store = createSidebarState(undefined);
    store.set({ open: true });
    vi.advanceTimersByTime(250);
    expect(store.get().open).toBe(true);
  });
});
