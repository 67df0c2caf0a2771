// Marks along the way from the UI's script to a launch's first page on the screen. Each name is
// marked once per run (the first document's steps are the launch's), so reopening documents adds
// nothing. The launch benchmark reads them from the console (see logLaunchMarks).

/** The prefix of the UI's own performance marks. */
export const LAUNCH_MARK_PREFIX = "korvia-";

/** Marks `name` the first time it is reached in this run. */
export function markOnce(name: string): void {
  const full = LAUNCH_MARK_PREFIX + name;
  if (typeof performance === "undefined" || typeof performance.mark !== "function") return;
  if (marked(full)) return;
  performance.mark(full);
}

/** Marks `name` at the first animation frame after now: the frame that shows what was just drawn. */
export function markNextFrame(name: string): void {
  if (typeof requestAnimationFrame !== "function" || marked(LAUNCH_MARK_PREFIX + name)) return;
  requestAnimationFrame(() => markOnce(name));
}

/** Marks `name` at `startTime` (performance.now()'s clock), the first time it is reached. */
function markOnceAt(name: string, startTime: number): void {
  const full = LAUNCH_MARK_PREFIX + name;
  if (typeof performance === "undefined" || typeof performance.mark !== "function" || marked(full)) return;
  performance.mark(full, { startTime });
}

/**
 * Marks the page's own loading as the browser timed it: the page's start (its time origin), its
 * HTML received, and the module script it names received, where the browser keeps those timings.
 * Between the host's "load-started" and the script's first line they tell the web process's start
 * from the page's loading.
 */
export function markPageLoad(): void {
  if (typeof performance === "undefined" || typeof performance.getEntriesByType !== "function") return;
  markOnceAt("page-start", 0);
  const [navigation] = performance.getEntriesByType("navigation") as PerformanceNavigationTiming[];
  if (navigation && navigation.responseEnd > 0) markOnceAt("html-received", navigation.responseEnd);
  const script = typeof document === "undefined" ? null : document.querySelector<HTMLScriptElement>("script[type=module][src]");
  const resource = script ? (performance.getEntriesByName(script.src, "resource")[0] as PerformanceResourceTiming | undefined) : undefined;
  if (resource && resource.responseEnd > 0) markOnceAt("script-received", resource.responseEnd);
}

function marked(full: string): boolean {
  return performance.getEntriesByName(full, "mark").length > 0;
}

/**
 * Writes every launch mark, earlier ones included, as `korvia-bench mark <µs since the epoch> <name>`
 * (the host's own bench lines have the same form); the host prints console messages only when asked.
 */
export function logLaunchMarks(write: (line: string) => void = (line) => console.info(line)): void {
  if (typeof PerformanceObserver === "undefined") return;
  const observer = new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) {
      if (!entry.name.startsWith(LAUNCH_MARK_PREFIX)) continue;
      const us = Math.round((performance.timeOrigin + entry.startTime) * 1000);
      write(`korvia-bench mark ${us} ${entry.name.slice(LAUNCH_MARK_PREFIX.length)}`);
    }
  });
  observer.observe({ type: "mark", buffered: true });
}
