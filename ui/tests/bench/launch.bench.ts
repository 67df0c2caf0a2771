// Where launch time goes, in the real program: from the process start to the web process's page
// navigation, the page's HTML, its scripts parsed and run, the first paint, and the UI asking for
// the window (window_show). Read from the page's own navigation and paint timings, against the
// process start time the kernel keeps. Under WebDriver control, whose session set-up comes before
// the page's navigation, so the first step runs far above a plain launch's (tools/bench/startup.sh
// measures that one); the page-side steps are the page's own. This WebKit records no paint timings,
// so the first-paint line appears only where it does.

import { afterEach, it } from "vitest";
import type { RunningApp } from "../e2e/harness";
import { startApp } from "../e2e/harness";
import { appPid, processStartedAt } from "./app";
import { report } from "./report";

const RUNS = Number(process.env.RUNS ?? 5);

interface Marks {
  origin: number;
  responseEnd: number;
  domInteractive: number;
  domContentLoaded: number;
  loadEnd: number;
  firstPaint: number | null;
  firstFrame: number | null;
}

let app: RunningApp | undefined;

afterEach(async () => {
  await app?.close();
  app = undefined;
});

async function marks(running: RunningApp): Promise<Marks> {
  for (let attempt = 0; attempt < 200; attempt++) {
    const got = await running
      .exec<Marks | null>(
        `const nav = performance.getEntriesByType("navigation")[0];
         if (!nav || nav.loadEventEnd === 0) return null;
         if (performance.getEntriesByName("korvia-first-frame").length === 0) return null;
         const paint = performance.getEntriesByType("paint").find((p) => p.name === "first-paint")
           ?? performance.getEntriesByType("paint")[0];
         return { origin: performance.timeOrigin, responseEnd: nav.responseEnd, domInteractive: nav.domInteractive,
                  domContentLoaded: nav.domContentLoadedEventEnd, loadEnd: nav.loadEventEnd,
                  firstPaint: paint ? paint.startTime : null,
                  firstFrame: performance.getEntriesByName("korvia-first-frame")[0]?.startTime ?? null };`,
      )
      .catch(() => null);
    if (got) return got;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error("the page never finished loading");
}

it("splits launch time into its steps", async () => {
  const steps: Record<string, number[]> = {
    "process start to page navigation (web process start)": [],
    "navigation to HTML received (asset serving)": [],
    "HTML to scripts run (parse and run)": [],
    "scripts run to load event": [],
    "process start to first paint": [],
    "process start to the UI's first frame (window_show asked)": [],
  };
  for (let run = 0; run < RUNS; run++) {
    app = await startApp();
    const started = processStartedAt(appPid(app));
    const m = await marks(app);
    steps["process start to page navigation (web process start)"].push(m.origin - started);
    steps["navigation to HTML received (asset serving)"].push(m.responseEnd);
    steps["HTML to scripts run (parse and run)"].push(m.domContentLoaded - m.responseEnd);
    steps["scripts run to load event"].push(m.loadEnd - m.domContentLoaded);
    if (m.firstPaint !== null) steps["process start to first paint"].push(m.origin + m.firstPaint - started);
    if (m.firstFrame !== null) {
      steps["process start to the UI's first frame (window_show asked)"].push(m.origin + m.firstFrame - started);
    }
    await app.close();
    app = undefined;
  }
  for (const [name, samples] of Object.entries(steps)) {
    if (samples.length) report({ name: `launch_ms ${name}`, samples, digits: 0, note: "process start to 10 ms" });
  }
});
