// Marks along the way from the UI's script to a launch's first page on the screen. Each name is
// marked once per run (the first document's steps are the launch's), so reopening documents adds
// nothing. The launch benchmark reads them from the console (see logLaunchMarks).

const PREFIX = "korvia-";

/** Marks `name` the first time it is reached in this run. */
export function markOnce(name: string): void {
  const full = PREFIX + name;
  if (typeof performance === "undefined" || typeof performance.mark !== "function") return;
  if (marked(full)) return;
  performance.mark(full);
}

/** Marks `name` at the first animation frame after now: the frame that shows what was just drawn. */
export function markNextFrame(name: string): void {
  if (typeof requestAnimationFrame !== "function" || marked(PREFIX + name)) return;
  requestAnimationFrame(() => markOnce(name));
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
      if (!entry.name.startsWith(PREFIX)) continue;
      const us = Math.round((performance.timeOrigin + entry.startTime) * 1000);
      write(`korvia-bench mark ${us} ${entry.name.slice(PREFIX.length)}`);
    }
  });
  observer.observe({ type: "mark", buffered: true });
}
