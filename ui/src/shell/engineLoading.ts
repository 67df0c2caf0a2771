// The document engine's code is the largest part of the UI's script. It is loaded on first use and
// not before the first frame is drawn, so the window's first screen never waits for it.
import { afterFirstFrame, type FrameSource } from "./firstFrame";

/**
 * Wraps `load` so it runs once, after the page's first frame; every call answers that one load. A
 * load that failed (its code could not be fetched) is tried again by the next call.
 */
export function loadAfterFirstFrame<T>(load: () => Promise<T>, frames?: FrameSource): () => Promise<T> {
  let loading: Promise<T> | null = null;
  return () => {
    if (!loading) {
      const attempt = new Promise<void>((resolve) => afterFirstFrame(resolve, frames)).then(load);
      loading = attempt;
      attempt.catch(() => {
        if (loading === attempt) loading = null;
      });
    }
    return loading;
  };
}
