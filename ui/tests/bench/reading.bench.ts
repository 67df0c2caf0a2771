// Reading a 2000-page file in the real program: launch to its first page drawn, and the web
// process's resident memory over two passes of scrolling to the last page and back, and after a rest.

import { execFileSync } from "node:child_process";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, it } from "vitest";
import {
  appPid,
  memorySummaryMiB,
  pause,
  processStartedAt,
  residentByMapping,
  residentMiB,
  startBenchApp,
  threadCount,
  webProcessPid,
  type BenchApp,
} from "./app";
import { WorkFolder, writeManyPagePdf } from "./files";
import { waitFirstPage } from "./probes";
import { fixed, report, reportNote } from "./report";

// READING_PAGES shortens the file for quicker looks at the memory; the figures and their targets
// are for the default.
const PAGES = Number(process.env.READING_PAGES ?? 2000);
const RUNS = Number(process.env.RUNS ?? 3);
// More passes than the two the figures need show whether growth goes on or levels off.
const PASSES = Math.max(2, Number(process.env.READING_PASSES ?? 2));
// Resident memory moves by a few MiB on its own (allocator, timers); more than this is growth.
const NOISE_MIB = 10;
// How long each scroll step waits at most for the pages in view to draw.
const DRAW_WAIT_MS = 100;
// Longer than the engine waits without work before giving back its document-wide drawing data.
const REST_MS = 15000;
// Screens scrolled per step. One frame of the web view can take a few hundred milliseconds on a
// loaded machine; steps of one screen then make a pass over 2000 pages last many minutes.
const SCREENS_PER_STEP = Number(process.env.SCROLL_SCREENS ?? 4);
// A command run with the web process's id after the rest, to see what it can give back (for
// example tools/reading-release-probe.sh); its lines are printed and the memory described again.
const PROBE = process.env.READING_PROBE;
// A folder that receives a copy of the web process's /proc/PID/smaps at each checkpoint, to compare
// mapping by mapping what a pass kept.
const SMAPS_DIR = process.env.READING_SMAPS_DIR;
// A command run with the web process's id and the checkpoint's name at each checkpoint, such as
// tools/reading-heap-types.sh to see which kinds of objects a pass leaves behind.
const CHECKPOINT = process.env.READING_CHECKPOINT;

let work: WorkFolder;
let app: BenchApp | undefined;
let path: string;

beforeAll(() => {
  work = new WorkFolder();
  path = work.file("many.pdf");
  writeManyPagePdf(path, PAGES);
});

afterAll(async () => {
  await app?.close();
  work?.remove();
});

/**
 * Scrolls the page view to the end (or the start) in steps of a few screens, giving the pages in
 * view a moment to draw at each step. Runs in slices, since one script may not run for minutes.
 */
async function scrollThrough(direction: "down" | "up"): Promise<number> {
  let steps = 0;
  for (let done = false; !done; ) {
    const slice = await app!.exec<{ steps: number; done: boolean }>(
      `const [direction, sliceMs, drawWaitMs, screens] = args;
       const scroller = document.querySelector(".page-view");
       if (!scroller) throw new Error("no page view");
       const visibleDrawn = () => {
         const view = scroller.getBoundingClientRect();
         for (const tile of scroller.querySelectorAll(".page-tile")) {
           const box = tile.getBoundingClientRect();
           if (box.bottom <= view.top || box.top >= view.bottom) continue;
           if (!tile.querySelector("canvas.page-canvas.shown")) return false;
         }
         return true;
       };
       const sliceEnd = performance.now() + sliceMs;
       let steps = 0;
       while (performance.now() < sliceEnd) {
         const before = scroller.scrollTop;
         scroller.scrollTop = before + (direction === "down" ? screens : -screens) * scroller.clientHeight;
         if (scroller.scrollTop === before) return { steps, done: true };
         steps++;
         await new Promise((r) => requestAnimationFrame(() => r()));
         const end = performance.now() + drawWaitMs;
         while (!visibleDrawn() && performance.now() < end) await new Promise((r) => setTimeout(r, 5));
       }
       return { steps, done: false };`,
      direction,
      30_000,
      DRAW_WAIT_MS,
      SCREENS_PER_STEP,
    );
    steps += slice.steps;
    done = slice.done;
  }
  const edge = direction === "down" ? PAGES : 1;
  await app!.exec(
    `const [edge] = args;
     const end = performance.now() + 20000;
     while (!document.querySelector('.page-tile[data-page="' + edge + '"] canvas.page-canvas.shown')) {
       if (performance.now() > end) throw new Error("page " + edge + " was not drawn after scrolling to it");
       await new Promise((r) => setTimeout(r, 20));
     }`,
    edge,
  );
  return steps;
}

async function settledRss(pid: number, label: string): Promise<number> {
  await pause(1500);
  const rss = residentMiB(pid);
  await describeMemory(pid, label);
  return rss;
}

/**
 * A line of what the web process holds at a checkpoint, to find what a pass keeps: the kernel's
 * summary, the workers' threads, and what the page view has mounted.
 */
async function describeMemory(pid: number, label: string): Promise<void> {
  const summary = memorySummaryMiB(pid);
  const view = await app!.exec<Record<string, number>>(
    `let pixels = 0;
     const canvases = document.querySelectorAll("canvas");
     for (const canvas of canvases) pixels += canvas.width * canvas.height;
     return {
       tiles: document.querySelectorAll(".page-tile").length,
       canvases: canvases.length,
       "canvas Mpx": pixels / 1e6,
       "text spans": document.querySelectorAll(".page-text span").length,
       thumbnails: document.querySelectorAll(".sidebar-thumb-picture img").length,
       nodes: document.getElementsByTagName("*").length,
       fonts: document.fonts.size,
       animations: document.getAnimations().length,
     };`,
  );
  const parts = [
    `rss ${fixed(residentMiB(pid))} MiB`,
    ...["Anonymous", "Private_Dirty", "Shared_Clean"].map((key) => `${key} ${fixed(summary[key] ?? Number.NaN)}`),
    `threads ${threadCount(pid)}`,
    ...Object.entries(view).map(([key, value]) => `${key} ${fixed(value)}`),
  ];
  reportNote(`reading_memory ${label}: ${parts.join("; ")}`);
  const mappings = Object.entries(residentByMapping(pid)).map(([name, mib]) => `${name} ${fixed(mib)}`);
  reportNote(`reading_memory ${label} by mapping (MiB): ${mappings.join("; ")}`);
  const name = label.replace(/\W+/g, "-");
  // Read and written, not copied: the kernel gives /proc files a size of 0.
  if (SMAPS_DIR) writeFileSync(join(SMAPS_DIR, `${name}.smaps`), readFileSync(`/proc/${pid}/smaps`));
  if (CHECKPOINT) execFileSync(CHECKPOINT, [String(pid), name], { stdio: "ignore" });
}

it("launches to the first page and scrolls two full passes", async () => {
  const launch: number[] = [];
  let upperBound = false;
  for (let run = 0; run < RUNS; run++) {
    await app?.close();
    app = await startBenchApp({ args: [path] });
    const startedAt = processStartedAt(appPid(app));
    const first = await waitFirstPage(app, path);
    upperBound ||= first.drawnBeforeInstall;
    launch.push(first.drawnAt - startedAt);
  }
  report({
    name: "reading_launch_to_first_page_ms",
    samples: launch,
    target: { compare: "<", limit: 1000 },
    note: upperBound ? "page 1 was drawn before the probe: figures are upper bounds" : "from process start",
  });

  const web = webProcessPid(app!);
  const pageOne = await settledRss(web, "page 1");
  const passes: { down: number; up: number }[] = [];
  let steps = 0;
  for (let pass = 0; pass < PASSES; pass++) {
    const startedAt = performance.now();
    steps = await scrollThrough("down");
    const down = await settledRss(web, `pass ${pass + 1} at the last page`);
    const turnedAt = performance.now();
    await scrollThrough("up");
    const up = await settledRss(web, `pass ${pass + 1} back at the first`);
    // How long the scrolling took, to see whether memory given back slows the reading down.
    reportNote(
      `reading_memory pass ${pass + 1} took ${fixed((turnedAt - startedAt) / 1000)} s down, ` +
        `${fixed((performance.now() - turnedAt) / 1000)} s up`,
    );
    passes.push({ down, up });
  }
  await pause(REST_MS);
  const rested = residentMiB(web);
  await describeMemory(web, "after a rest");
  if (PROBE) {
    for (const line of execFileSync(PROBE, [String(web)], { encoding: "utf8" }).trim().split("\n")) {
      reportNote(`reading_memory ${line}`);
    }
    await describeMemory(web, "after the probe");
  }
  const peak = (pass: { down: number; up: number }) => Math.max(pass.down, pass.up);
  report({ name: "reading_web_rss_page1_MiB", samples: [pageOne], note: `WebKitWebProcess VmRSS` });
  report({
    name: "reading_web_rss_pass1_growth_MiB",
    samples: [peak(passes[0]) - pageOne],
    beside: { "at last page": passes[0].down, "back at first": passes[0].up },
    target: { compare: "<=", limit: 300 },
    note: `${PAGES} pages; ${steps} steps of ${SCREENS_PER_STEP} screens to the last page`,
  });
  report({
    name: "reading_web_rss_pass2_growth_MiB",
    samples: [peak(passes[1]) - peak(passes[0])],
    beside: { "at last page": passes[1].down, "back at first": passes[1].up, "after a rest": rested },
    target: { compare: "<=", limit: NOISE_MIB, basis: "none beyond noise" },
  });
});
