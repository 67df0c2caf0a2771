import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { WhenIdle } from "./whenIdle";

describe("WhenIdle", () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  it("runs once the last of overlapping works has ended and the delay has passed, once per pause", () => {
    const action = vi.fn();
    const idle = new WhenIdle(action, 100);
    idle.begin();
    idle.begin();
    idle.end();
    vi.advanceTimersByTime(500); // one work is still going on
    expect(action).not.toHaveBeenCalled();
    idle.end();
    vi.advanceTimersByTime(60);
    idle.touch(); // more work: the delay starts again
    vi.advanceTimersByTime(99);
    expect(action).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(action).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(1000);
    expect(action).toHaveBeenCalledTimes(1);
  });

  it("does not run when work begins inside the delay, or after cancel", () => {
    const action = vi.fn();
    const idle = new WhenIdle(action, 100);
    idle.touch();
    vi.advanceTimersByTime(50);
    idle.begin();
    vi.advanceTimersByTime(200);
    idle.cancel();
    idle.end();
    idle.cancel();
    vi.advanceTimersByTime(200);
    expect(action).not.toHaveBeenCalled();
  });

  it.each([
    { name: "throws", fail: () => { throw new Error("busy"); } },
    { name: "rejects", fail: () => Promise.reject(new Error("busy")) },
  ])("tries again after another pause when the action $name", async ({ fail }) => {
    const action = vi.fn<() => void | Promise<void>>().mockImplementationOnce(fail);
    const idle = new WhenIdle(action, 100);
    idle.touch();
    await vi.advanceTimersByTimeAsync(100);
    expect(action).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(99);
    expect(action).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(action).toHaveBeenCalledTimes(2);
    await vi.advanceTimersByTimeAsync(1000);
    expect(action).toHaveBeenCalledTimes(2);
  });
});
