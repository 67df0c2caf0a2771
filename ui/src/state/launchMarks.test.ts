import { describe, expect, it, vi } from "vitest";
import { logLaunchMarks, markOnce, markPageLoad } from "./launchMarks";

/** Starts a launch-mark log that collects its lines. */
function collectLines(): string[] {
  const lines: string[] = [];
  logLaunchMarks((line) => lines.push(line));
  return lines;
}

describe("launch marks", () => {
  it("writes each name once, with its wall-clock time, marks from before the log started included", async () => {
    const before = Date.now();
    markOnce("test-early");
    const lines = collectLines();
    markOnce("test-early");
    markOnce("test-late");
    markOnce("test-late");
    performance.mark("someone-else");
    markOnce("test-end");
    await vi.waitFor(() => expect(lines.some((line) => line.endsWith(" test-end"))).toBe(true));
    const after = Date.now();

    const ours = lines.filter((line) => line.includes(" test-"));
    expect(ours.map((line) => line.split(" ").at(-1))).toEqual(["test-early", "test-late", "test-end"]);
    for (const line of ours) {
      const [tag, kind, us] = line.split(" ");
      expect([tag, kind]).toEqual(["korvia-bench", "mark"]);
      // Microseconds since the epoch, between the clock readings around the marks (a millisecond
      // of slack: the two clocks round differently).
      expect(Number(us)).toBeGreaterThanOrEqual((before - 1) * 1000);
      expect(Number(us)).toBeLessThanOrEqual((after + 1) * 1000);
    }
    expect(lines.some((line) => line.includes("someone-else"))).toBe(false);
  });

  it("marks the page's start at its time origin", async () => {
    markPageLoad();
    const lines = collectLines();
    await vi.waitFor(() => expect(lines.some((line) => line.endsWith(" page-start"))).toBe(true));
    const line = lines.find((l) => l.endsWith(" page-start"))!;
    expect(Number(line.split(" ")[2])).toBe(Math.round(performance.timeOrigin * 1000));
  });
});
