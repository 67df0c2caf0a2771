import { describe, expect, test } from "vitest";
import { cycleTarget, removeTab, updateTab } from "./tabs";

const tabs = ["a", "b", "c"].map((id) => ({ id, title: id }));

describe("removeTab", () => {
  test.each([
    ["middle active", "b", "b", ["a", "c"], "c"],
    ["last active", "c", "c", ["a", "b"], "b"],
    ["first active", "a", "a", ["b", "c"], "b"],
    ["inactive", "b", "a", ["a", "c"], "a"],
    ["unknown", "x", "a", ["a", "b", "c"], "a"],
  ])("%s", (_n, remove, active, left, nextActive) => {
    const next = removeTab({ tabs, activeId: active }, remove);
    expect(next.tabs.map((t) => t.id)).toEqual(left);
    expect(next.activeId).toBe(nextActive);
  });

  test("removing the only tab leaves none active", () => {
    expect(removeTab({ tabs: [tabs[0]], activeId: "a" }, "a")).toEqual({ tabs: [], activeId: null });
  });
});

describe("cycleTarget", () => {
  test.each<[string, 1 | -1, string]>([
    ["a", 1, "b"],
    ["c", 1, "a"],
    ["a", -1, "c"],
    ["b", -1, "a"],
  ])("from %s by %i", (active, dir, target) => {
    expect(cycleTarget({ tabs, activeId: active }, dir)).toBe(target);
  });

  test("does nothing with fewer than two tabs", () => {
    expect(cycleTarget({ tabs: [tabs[0]], activeId: "a" }, 1)).toBeNull();
    expect(cycleTarget({ tabs: [], activeId: null }, 1)).toBeNull();
  });
});

describe("updateTab", () => {
  test("replaces only the named tab and keeps the list for an unknown id", () => {
    const next = updateTab(tabs, "b", { title: "B" });
    expect(next.map((t) => t.title)).toEqual(["a", "B", "c"]);
    expect(next[0]).toBe(tabs[0]);
    expect(updateTab(tabs, "x", { title: "X" })).toBe(tabs);
  });
});
