import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { IdleRelease } from "./idleRelease";

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

function started() {
  const release = vi.fn(() => true);
  return { release, idle: new IdleRelease(release) };
}

describe("idle memory release", () => {
  test("asks once, a second after the 60th page left the view, and not again on its own", () => {
    const { release, idle } = started();
    idle.dropped(40);
    idle.dropped(20);
    vi.advanceTimersByTime(500);
    // A layout pass in which no page left the view does not put it off.
    idle.dropped(0);
    vi.advanceTimersByTime(499);
    expect(release).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(release).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(60_000);
    expect(release).toHaveBeenCalledTimes(1);
  });

  test("waits while the reader keeps scrolling, and asks once the scrolling stops", () => {
    const { release, idle } = started();
    idle.dropped(100);
    for (let i = 0; i < 30; i++) {
      vi.advanceTimersByTime(500);
      idle.active();
    }
    expect(release).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1000);
    expect(release).toHaveBeenCalledTimes(1);
  });

  test.each([
    ["fewer than 60 pages left the view", [59]],
    ["nothing left the view, however long the scrolling", [0, 0, -3]],
  ])("never asks when %s", (_case, drops) => {
    const { release, idle } = started();
    for (const count of drops) {
      idle.dropped(count);
      idle.active();
    }
    vi.advanceTimersByTime(60_000);
    expect(release).not.toHaveBeenCalled();
  });

  test("counts anew after a release: the next one needs another 60 pages", () => {
    const { release, idle } = started();
    idle.dropped(70);
    vi.advanceTimersByTime(1000);
    idle.dropped(59);
    vi.advanceTimersByTime(5000);
    expect(release).toHaveBeenCalledTimes(1);
    idle.dropped(1);
    vi.advanceTimersByTime(1000);
    expect(release).toHaveBeenCalledTimes(2);
  });

  test("a stopped view asks for nothing", () => {
    const { release, idle } = started();
    idle.dropped(60);
    idle.stop();
    vi.advanceTimersByTime(60_000);
    expect(release).not.toHaveBeenCalled();
  });
});
