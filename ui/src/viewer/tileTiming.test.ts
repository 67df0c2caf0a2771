import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { RenderScaleFollower, RenderStarter } from "./tileTiming";

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("render scale", () => {
  test("follows at once before the first picture", () => {
    const seen: number[] = [];
    const follower = new RenderScaleFollower(1, (s) => seen.push(s));
    follower.follow(2);
    expect(seen).toEqual([2]);
  });

  test("after a picture, waits 160 ms; a newer change restarts the wait", () => {
    const seen: number[] = [];
    const follower = new RenderScaleFollower(1, (s) => seen.push(s));
    follower.markRendered();
    follower.follow(1.5);
    vi.advanceTimersByTime(150);
    follower.follow(2);
    vi.advanceTimersByTime(159);
    expect(seen).toEqual([]);
    expect(follower.current).toBe(1);
    vi.advanceTimersByTime(1);
    expect(seen).toEqual([2]);
  });

  test("returning to the scale in use cancels the wait", () => {
    const seen: number[] = [];
    const follower = new RenderScaleFollower(1, (s) => seen.push(s));
    follower.markRendered();
    follower.follow(2);
    follower.follow(1);
    vi.advanceTimersByTime(500);
    expect(seen).toEqual([]);
  });
});

describe("render start", () => {
  test.each([
    [true, 0],
    [false, 90],
  ])("visible %s starts after %s ms", (visible, delay) => {
    const job = vi.fn(() => () => undefined);
    const starter = new RenderStarter();
    starter.schedule(job, visible);
    if (delay > 0) {
      vi.advanceTimersByTime(delay - 1);
      expect(job).not.toHaveBeenCalled();
      vi.advanceTimersByTime(1);
    }
    expect(job).toHaveBeenCalledOnce();
  });

  test("becoming visible starts a waiting render at once", () => {
    const job = vi.fn(() => () => undefined);
    const starter = new RenderStarter();
    starter.schedule(job, false);
    vi.advanceTimersByTime(30);
    starter.becameVisible();
    expect(job).toHaveBeenCalledOnce();
    vi.advanceTimersByTime(200);
    expect(job).toHaveBeenCalledOnce();
  });

  test("new inputs and cancel stop the timer and the running render", () => {
    const cancelled: string[] = [];
    const starter = new RenderStarter();
    starter.schedule(() => () => cancelled.push("first"), true);
    const second = vi.fn(() => () => cancelled.push("second"));
    starter.schedule(second, false);
    expect(cancelled).toEqual(["first"]);
    starter.cancel();
    vi.advanceTimersByTime(200);
    expect(second).not.toHaveBeenCalled();
    expect(cancelled).toEqual(["first"]);
  });
});
