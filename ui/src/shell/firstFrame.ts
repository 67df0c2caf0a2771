// Runs a callback once the page's first frame is ready. A hidden page (the host keeps its window
// hidden until asked to show it) gets no animation frames at all, so there the callback runs on the
// next task instead: by then the first render is committed, which is all that can be awaited.

export interface FrameSource {
  requestAnimationFrame(callback: () => void): unknown;
  setTimeout(callback: () => void, ms: number): unknown;
  readonly hidden: boolean;
}

export function afterFirstFrame(run: () => void, source: FrameSource = browserFrames()): void {
  let done = false;
  const once = () => {
    if (done) return;
    done = true;
    run();
  };
  source.requestAnimationFrame(once);
  if (source.hidden) source.setTimeout(once, 0);
}

function browserFrames(): FrameSource {
  return {
    requestAnimationFrame: (callback) => window.requestAnimationFrame(callback),
    setTimeout: (callback, ms) => window.setTimeout(callback, ms),
    get hidden() {
      return document.visibilityState === "hidden";
    },
  };
}
