// Waiting until what was just drawn has had a frame to reach the screen, so that work started
// afterwards does not hold that frame back. A hidden page gets no animation frames at all, and a
// page can be hidden meanwhile: a timer bounds the wait.

/** The longest wait for a frame. */
export const FRAME_WAIT_MS = 500;

export interface FrameTimers {
  requestAnimationFrame(callback: () => void): unknown;
  setTimeout(callback: () => void, ms: number): unknown;
  readonly hidden: boolean;
}

/** Settles in the task after the next animation frame, at once (next task) in a hidden page. */
export function afterNextFrame(timers: FrameTimers = browserTimers()): Promise<void> {
  return new Promise((resolve) => {
    timers.requestAnimationFrame(() => timers.setTimeout(resolve, 0));
    timers.setTimeout(resolve, timers.hidden ? 0 : FRAME_WAIT_MS);
  });
}

function browserTimers(): FrameTimers {
  return {
    requestAnimationFrame: (callback) => requestAnimationFrame(callback),
    setTimeout: (callback, ms) => setTimeout(callback, ms),
    get hidden() {
      return document.visibilityState === "hidden";
    },
  };
}
