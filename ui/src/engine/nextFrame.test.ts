import { describe, expect, it } from "vitest";
import { afterNextFrame, type FrameTimers } from "./nextFrame";

/** Timers driven by hand: a clock in ms and frames run when the test says so. */
function handTimers(hidden: boolean) {
  let now = 0;
  const timers: { at: number; run: () => void }[] = [];
  const frames: (() => void)[] = [];
  const source: FrameTimers = {
    hidden,
    requestAnimationFrame: (callback) => frames.push(callback),
    setTimeout: (callback, ms) => timers.push({ at: now + ms, run: callback }),
  };
  const advance = (ms: number) => {
    now += ms;
    for (const t of timers.filter((t) => t.at <= now)) {
      timers.splice(timers.indexOf(t), 1);
      t.run();
    }
  };
  const frame = () => frames.splice(0).forEach((f) => f());
  return { source, advance, frame };
}

async function settled(promise: Promise<void>): Promise<boolean> {
  let done = false;
  void promise.then(() => (done = true));
  await Promise.resolve();
  await Promise.resolve();
  return done;
}

describe("afterNextFrame", () => {
  it.each([
    // [name, hidden, frame drawn, ms advanced, settled]
    ["a visible page, before its frame", false, false, 0, false],
    ["a visible page, in the task after its frame", false, true, 0, true],
    ["a visible page that draws no frame, just before the bound", false, false, 499, false],
    ["a visible page that draws no frame, at the bound", false, false, 500, true],
    ["a hidden page, in the next task without a frame", true, false, 0, true],
  ])("%s", async (_name, hidden, drawFrame, ms, expected) => {
    const t = handTimers(hidden);
    const promise = afterNextFrame(t.source);
    if (drawFrame) t.frame();
    t.advance(ms);
    expect(await settled(promise)).toBe(expected);
  });
});
