import { describe, expect, it } from "vitest";
import { loadAfterFirstFrame } from "./engineLoading";
import type { FrameSource } from "./firstFrame";

/** A visible page whose frames come when the test says so. */
function handFrames() {
  const frames: (() => void)[] = [];
  const source: FrameSource = {
    hidden: false,
    requestAnimationFrame: (callback) => frames.push(callback),
    setTimeout: () => undefined,
  };
  return { source, frame: () => frames.splice(0).forEach((f) => f()) };
}

const turn = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("loadAfterFirstFrame", () => {
  it("loads once, after the first frame, and answers every call with that load", async () => {
    const { source, frame } = handFrames();
    let loads = 0;
    const code = loadAfterFirstFrame(async () => ++loads, source);
    const first = code();
    const second = code();
    await turn();
    expect(loads).toBe(0);
    frame();
    expect(await first).toBe(1);
    expect(await second).toBe(1);
    expect(await code()).toBe(1);
    expect(loads).toBe(1);
  });

  it("loads again on the next call when a load failed", async () => {
    const { source, frame } = handFrames();
    const outcomes = [new Error("The code could not be fetched."), "engine"];
    const code = loadAfterFirstFrame(async () => {
      const outcome = outcomes.shift();
      if (outcome instanceof Error) throw outcome;
      return outcome;
    }, source);
    const failed = code();
    frame();
    await expect(failed).rejects.toThrow("The code could not be fetched.");
    const retried = code();
    frame();
    expect(await retried).toBe("engine");
    expect(outcomes).toEqual([]);
  });
});
