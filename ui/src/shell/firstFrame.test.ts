import { describe, expect, it } from "vitest";
import { afterFirstFrame, type FrameSource } from "./firstFrame";

function fakeFrames(hidden: boolean) {
  const frames: (() => void)[] = [];
  const timers: (() => void)[] = [];
  const source: FrameSource = {
    hidden,
    requestAnimationFrame: (callback) => frames.push(callback),
    setTimeout: (callback) => timers.push(callback),
  };
  return { source, frames, timers };
}

describe("afterFirstFrame", () => {
  it("waits for the first animation frame of a visible page", () => {
    const { source, frames, timers } = fakeFrames(false);
    let runs = 0;
    afterFirstFrame(() => runs++, source);
    expect(runs).toBe(0);
    expect(timers).toHaveLength(0);
    frames.forEach((frame) => frame());
    expect(runs).toBe(1);
  });

  it("does not wait for frames that a hidden page never gets, and runs only once", () => {
    const { source, frames, timers } = fakeFrames(true);
    let runs = 0;
    afterFirstFrame(() => runs++, source);
    timers.forEach((timer) => timer());
    expect(runs).toBe(1);
    // A frame that comes after all (the window was shown meanwhile) runs nothing again.
    frames.forEach((frame) => frame());
    expect(runs).toBe(1);
  });
});
