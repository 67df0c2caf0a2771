// The document engine's code is the largest part of the UI's script and no first screen needs it:
// an engine is made only after the first frame is drawn, so that screen never waits for the code
// (the app may have started fetching it already, when launch files are known).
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
