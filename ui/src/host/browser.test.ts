// @vitest-environment jsdom
import { beforeEach, describe, expect, test } from "vitest";
import * as browser from "./browser";
import * as commands from "./commands";
import { HostError } from "./bridge";

beforeEach(() => localStorage.clear());

describe("recent list without the host", () => {
  test("newest first, the same path (ASCII case ignored) replacing its older entry", () => {
    browser.recentAdd("/d/a.pdf", "a.pdf", 1);
    browser.recentAdd("/d/b.pdf", "b.pdf", 2);
    const list = browser.recentAdd("/D/A.PDF", "A.PDF", 3);
    expect(list).toEqual([
      { path: "/D/A.PDF", name: "A.PDF", openedAt: 3 },
      { path: "/d/b.pdf", name: "b.pdf", openedAt: 2 },
    ]);
    expect(JSON.parse(localStorage.getItem("korvia.recent")!)).toEqual(list);
  });

  test("keeps at most 20 entries, dropping the oldest", () => {
    for (let i = 1; i <= 21; i++) browser.recentAdd(`/f${i}.pdf`, `f${i}.pdf`, i);
    const list = browser.recentList();
    expect(list).toHaveLength(20);
    expect(list[0].path).toBe("/f21.pdf");
    expect(list.at(-1)!.path).toBe("/f2.pdf");
  });

  test("remove and clear", async () => {
    browser.recentAdd("/a.pdf", "a.pdf", 1);
    browser.recentAdd("/b.pdf", "b.pdf", 2);
    expect((await commands.recentRemove("/A.pdf")).map((f) => f.path)).toEqual(["/b.pdf"]);
    expect((await commands.recentRemove("/missing.pdf")).map((f) => f.path)).toEqual(["/b.pdf"]);
    await commands.recentClear();
    expect(await commands.recentList()).toEqual([]);
  });

  test.each([
    ["invalid JSON", "{not json", []],
    ["not a list", '{"files": []}', []],
    ["malformed entries", '[{"path": 3}, {"path": "/ok.pdf", "name": "ok.pdf", "openedAt": 5}]', ["/ok.pdf"]],
  ])("stored %s reads as an empty or cleaned list", async (_n, raw, paths) => {
    localStorage.setItem("korvia.recent", raw);
    const list = await commands.recentList();
    expect(list.map((f) => f.path)).toEqual(paths);
  });
});

describe("positions without the host", () => {
  test("set stamps the time and get answers it; unknown keys answer null", async () => {
    browser.positionSet("k1", { page: 3, offset: 0.25, zoomMode: "fit-width", scale: 1.5, updatedAt: 5 }, 1000);
    expect(await commands.positionGet("k1")).toEqual({ page: 3, offset: 0.25, zoomMode: "fit-width", scale: 1.5, updatedAt: 1000 });
    expect(await commands.positionGet("nope")).toBeNull();
    expect(await commands.positionGet("__proto__")).toBeNull();
  });

  test("the 1001st position drops the oldest", () => {
    const map: Record<string, object> = {};
    for (let i = 0; i < 1000; i++) map[`k${i}`] = { page: 1, offset: 0, zoomMode: "auto", scale: 1, updatedAt: 10 + i };
    localStorage.setItem("korvia.positions", JSON.stringify(map));
    browser.positionSet("new", { page: 2, offset: 0, zoomMode: "auto", scale: 1 }, 5000);
    const stored = JSON.parse(localStorage.getItem("korvia.positions")!);
    expect(Object.keys(stored)).toHaveLength(1000);
    expect(stored.k0).toBeUndefined();
    expect(stored.k1).toBeDefined();
    expect(stored.new.updatedAt).toBe(5000);
  });
});

describe("other substitutes", () => {
  test("platform and app answers", async () => {
    expect(await commands.platformInfo()).toEqual({ os: "browser", backdrop: false });
    expect((await commands.appInfo()).version).toBe("dev");
    expect(await commands.takePendingFiles()).toEqual([]);
  });

  test.each([
    ["notices", () => commands.openThirdPartyNotices(), "Third-party notices are installed with the app."],
    ["feedback", () => commands.sendFeedback(), "Send feedback works in the installed app."],
  ])("%s raise their message as a HostError", async (_n, call, message) => {
    const failure = call();
    await expect(failure).rejects.toBeInstanceOf(HostError);
    await expect(failure).rejects.toThrow(message);
  });

  test("commands without a substitute fail with a HostError", async () => {
    await expect(commands.statFile("/x.pdf")).rejects.toBeInstanceOf(HostError);
  });
});
