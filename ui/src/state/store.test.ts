import { describe, expect, test, vi } from "vitest";
import { Store } from "./store";

describe("Store", () => {
  test("set merges into a new state object and notifies each listener once", () => {
    const store = new Store({ a: 1, b: "x" });
    const before = store.get();
    const first = vi.fn();
    const second = vi.fn();
    store.subscribe(first);
    store.subscribe(second);
    store.set({ a: 2 });
    expect(store.get()).toEqual({ a: 2, b: "x" });
    expect(store.get()).not.toBe(before);
    expect(before).toEqual({ a: 1, b: "x" });
    expect(first).toHaveBeenCalledTimes(1);
    expect(second).toHaveBeenCalledTimes(1);
    expect(first).toHaveBeenCalledWith({ a: 2, b: "x" });
  });

  test("set with only identical values notifies nobody and keeps the state object", () => {
    const list = [1, 2];
    const store = new Store<{ a: number; list: number[] }>({ a: 1, list });
    const before = store.get();
    const listener = vi.fn();
    store.subscribe(listener);
    for (const partial of [{ a: 1, list }, { a: 1 }, {}]) store.set(partial);
    expect(listener).not.toHaveBeenCalled();
    expect(store.get()).toBe(before);
  });

  test("identity, not deep equality, decides a change", () => {
    const store = new Store({ list: [1] });
    const listener = vi.fn();
    store.subscribe(listener);
    store.set({ list: [1] });
    expect(listener).toHaveBeenCalledTimes(1);
  });

  test("NaN set over NaN is no change", () => {
    const store = new Store({ zoom: Number.NaN });
    const listener = vi.fn();
    store.subscribe(listener);
    store.set({ zoom: Number.NaN });
    expect(listener).not.toHaveBeenCalled();
  });

  test("listeners run in subscription order; unsubscribe stops them", () => {
    const store = new Store({ n: 0 });
    const calls: string[] = [];
    const offA = store.subscribe(() => calls.push("a"));
    store.subscribe(() => calls.push("b"));
    store.set({ n: 1 });
    offA();
    store.set({ n: 2 });
    expect(calls).toEqual(["a", "b", "b"]);
  });

  test("a listener removing another during notification does not skip or break the round", () => {
    const store = new Store({ n: 0 });
    const calls: string[] = [];
    let offB = () => {};
    store.subscribe(() => {
      calls.push("a");
      offB();
    });
    offB = store.subscribe(() => calls.push("b"));
    store.subscribe(() => calls.push("c"));
    store.set({ n: 1 });
    store.set({ n: 2 });
    expect(calls).toEqual(["a", "b", "c", "a", "c"]);
  });
});
