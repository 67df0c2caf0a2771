import { describe, expect, it } from "vitest";
import { createPrintSettings, marginLabel, parseStoredMargin } from "./printSettings";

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

describe("createPrintSettings", () => {
  function memoryStorage(initial: Record<string, string> = {}) {
    const items = new Map(Object.entries(initial));
    return { items, getItem: (key: string) => items.get(key) ?? null, setItem: (key: string, value: string) => void items.set(key, value) };
  }

  it("a chosen margin is stored and is the next run's margin", () => {
    const storage = memoryStorage();
    const first = createPrintSettings(storage);
    expect(first.get().marginIn).toBe(0.2);
    first.set({ marginIn: 1 });
    expect(storage.items.get("korvia.print")).toBe('{"marginIn":1}');
    expect(createPrintSettings(storage).get().marginIn).toBe(1);
  });

  it("two flows keep their own setting", () => {
    const a = createPrintSettings(memoryStorage());
    const b = createPrintSettings(memoryStorage({ "korvia.print": '{"marginIn":0.5}' }));
    a.set({ marginIn: 1 });
    expect([a.get().marginIn, b.get().marginIn]).toEqual([1, 0.5]);
  });

  it("a storage that refuses reading and writing leaves the default, then the choice for this run", () => {
    const refusing = {
      getItem: () => {
        throw new Error("denied");
      },
      setItem: () => {
        throw new Error("quota");
      },
    };
    const settings = createPrintSettings(refusing);
    expect(settings.get().marginIn).toBe(0.2);
    settings.set({ marginIn: 0.5 });
    expect(settings.get().marginIn).toBe(0.5);
  });
});
