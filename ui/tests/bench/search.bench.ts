// Search driven through the search bar (Ctrl+F, the word, Enter) in a generated 2000-page file and
// in real manuals: the first match shown, the whole first search right after the first page is
// drawn, a second search of another word, and a search after closing the file and opening it again;
// beside them, pdftotext piped into grep over the same file in the same run. Every run opens a copy
// whose content no earlier run opened, so nothing is kept from before.

import { execFileSync } from "node:child_process";
import { afterAll, beforeAll, it } from "vitest";
import { appPid, processorMs, startBenchApp, threadProcessorMs, threadShares, webProcessPid, type BenchApp } from "./app";
import { distinctCopy, REAL_MANUALS, unpackManual, WorkFolder, writeManyPagePdf } from "./files";
import { armProbes, closeTabAndSettle, waitFirstPage } from "./probes";
import { median, report, reportNote, type Target } from "./report";
import { closeSearch, searchFor, type SearchTiming } from "./search";

const PAGES = 2000;
const RUNS = Number(process.env.RUNS ?? 3);
// Every page reads "Page N of 2000": the first word is on each page, the second too.
const FIRST_WORD = "Page";
const SECOND_WORD = "of";

let work: WorkFolder;
let app: BenchApp | undefined;
let copies = 0;

beforeAll(() => {
  work = new WorkFolder();
  writeManyPagePdf(work.file("many.pdf"), PAGES);
});

afterAll(async () => {
  await app?.close();
  work?.remove();
});

/**
 * Opens `path`: the first on the command line, then as a later launch does. A file opened again
 * shows the page its last search went to, so any page drawn counts.
 */
async function open(path: string): Promise<void> {
  if (!app) {
    app = await startBenchApp({ args: [path] });
  } else {
    await armProbes(app);
    const launch = await app.launchSecond([path], work.path);
    if (launch.code !== 0) throw new Error(`the later launch ended with ${launch.code}: ${launch.stderr}`);
  }
  await waitFirstPage(app, path, { anyPage: true });
}

function freshCopy(of: string): string {
  const path = work.file(`${++copies}-${of}`);
  distinctCopy(work.file(of), path, `copy ${copies}`);
  return path;
}

/** Seconds in the form bash's `times` prints them, e.g. "1m2.345s". */
function shellSeconds(text: string): number {
  const match = text.match(/^(\d+)m([\d.]+)s$/);
  if (!match) throw new Error(`unexpected time "${text}"`);
  return Number(match[1]) * 60 + Number(match[2]);
}

function pdftotextGrep(path: string, word: string): { ms: number; cpuMs: number; lines: number } {
  const started = process.hrtime.bigint();
  // `times` prints the shell's own processor times, then those of the pipeline it waited for.
  const script = 'pdftotext "$1" - | grep -c -- "$2"; times';
  const out = execFileSync("bash", ["-c", script, "bash", path, word], { encoding: "utf8" });
  const ms = Number(process.hrtime.bigint() - started) / 1e6;
  const lines = out.trim().split("\n");
  const [user, system] = lines[lines.length - 1].split(" ").map(shellSeconds);
  return { ms, cpuMs: (user + system) * 1000, lines: Number(lines[0]) };
}

/** Processor time of the program and its web process (where the engine's workers run) so far. */
function programProcessorMs(app: BenchApp): number {
  return processorMs(appPid(app)) + processorMs(webProcessPid(app));
}

interface ThreadReading {
  readonly pid: number;
  readonly total: number;
  readonly threads: ReturnType<typeof threadProcessorMs>;
}

function readThreads(app: BenchApp): ThreadReading[] {
  return [appPid(app), webProcessPid(app)].map((pid) => ({
    pid,
    total: processorMs(pid),
    threads: threadProcessorMs(pid),
  }));
}

/** Adds each thread's processor time between two readings into `into`, as "process/thread". */
function addThreadShares(into: Map<string, number>, before: ThreadReading[], after: ThreadReading[]): void {
  for (const [index, process] of ["program", "web"].entries()) {
    for (const [name, ms] of threadShares(before[index], after[index])) {
      const key = `${process}/${name}`;
      into.set(key, (into.get(key) ?? 0) + ms);
    }
  }
}

function total(count: string): number {
  const match = count.match(/of (\d+)$/);
  return match ? Number(match[1]) : 0;
}

async function searched(word: string): Promise<SearchTiming> {
  const timing = await searchFor(app!, word);
  await closeSearch(app!);
  return timing;
}

interface Runs {
  first: SearchTiming[];
  /** Processor time the program used from typing the word until the first search ended. */
  firstCpu: number[];
  reopened: SearchTiming[];
  tool: number[];
  toolCpu: number[];
  lines: number;
  /** Processor time of each thread over all the first searches, by "process/thread name". */
  threads: Map<string, number>;
}

/** Per run: a fresh copy opened and searched at once, then closed, opened again and searched. */
async function firstAndReopened(of: string, word: string, between?: (run: number) => Promise<void>): Promise<Runs> {
  const runs: Runs = { first: [], firstCpu: [], reopened: [], tool: [], toolCpu: [], lines: 0, threads: new Map() };
  for (let run = 0; run < RUNS; run++) {
    const path = freshCopy(of);
    await open(path);
    const cpuBefore = programProcessorMs(app!);
    const threadsBefore = readThreads(app!);
    runs.first.push(await searchFor(app!, word));
    runs.firstCpu.push(programProcessorMs(app!) - cpuBefore);
    addThreadShares(runs.threads, threadsBefore, readThreads(app!));
    await closeSearch(app!);
    await between?.(run);
    await closeTabAndSettle(app!);
    await open(path);
    runs.reopened.push(await searched(word));
    await closeTabAndSettle(app!);
    const reference = pdftotextGrep(path, word);
    runs.tool.push(reference.ms);
    runs.toolCpu.push(reference.cpuMs);
    runs.lines = reference.lines;
  }
  return runs;
}

/**
 * What the searches with the text kept are judged against: the first search of the same file, or,
 * when that first search was quicker than pdftotext piped into grep in the same run (its text had
 * been read before the word was typed, so it measured little more than the matching),
 * pdftotext|grep itself.
 */
function keptTarget(firstMedian: number, toolMedian: number): Target {
  return firstMedian >= toolMedian
    ? { compare: "<=", limit: firstMedian / 10, basis: "1/10 of first" }
    : { compare: "<=", limit: toolMedian / 10, basis: "1/10 of pdftotext|grep, the first being too quick to judge by" };
}

function reportRuns(
  prefix: string,
  file: string,
  word: string,
  runs: Runs,
  firstLimit: number,
): void {
  const toolMedian = median(runs.tool);
  const firstMedian = median(runs.first.map((t) => t.wholeMs));
  report({ name: `${prefix}_pdftotext_grep_ms`, samples: runs.tool, note: `${file}: ${runs.lines} lines hold "${word}"` });
  report({
    name: `${prefix}_whole_first_ms`,
    samples: runs.first.map((t) => t.wholeMs),
    beside: { pdftotext: toolMedian },
    target: { compare: "<=", limit: toolMedian * firstLimit, basis: `${firstLimit}x pdftotext` },
    note: `${total(runs.first[0].count)} matches of "${word}", searched as soon as page 1 was drawn`,
  });
  report({
    name: `${prefix}_typing_to_end_ms`,
    samples: runs.first.map((t) => t.fromTypingMs),
    beside: { pdftotext: toolMedian },
    note: "from the first letter typed to the end of the last search (letters that come slowly start it before Enter)",
  });
  // Wall-clock figures swing with the machine's load; processor time much less so.
  report({
    name: `${prefix}_first_cpu_ms`,
    samples: runs.firstCpu,
    beside: { "pdftotext cpu": median(runs.toolCpu) },
    note: "processor time of the program and its web process, from the word typed until the first search ended",
  });
  const shares = [...runs.threads]
    .filter(([, ms]) => ms / runs.first.length >= 50)
    .sort((a, b) => b[1] - a[1])
    .map(([name, ms]) => `${name} ${Math.round(ms / runs.first.length)}`);
  reportNote(`${prefix}_first_cpu_by_thread_ms (mean per run, threads over 50 ms): ${shares.join(", ")}`);
  report({
    name: `${prefix}_whole_reopened_ms`,
    samples: runs.reopened.map((t) => t.wholeMs),
    beside: { first: firstMedian, pdftotext: toolMedian },
    target: keptTarget(firstMedian, toolMedian),
    note: `${total(runs.reopened[0].count)} matches after closing the file and opening it again`,
  });
}

it("searches a generated 2000-page file", async () => {
  const firstMatch: number[] = [];
  const second: number[] = [];
  const runs = await firstAndReopened("many.pdf", FIRST_WORD, async () => {
    second.push((await searched(SECOND_WORD)).wholeMs);
  });
  for (const timing of runs.first) {
    if (timing.firstMatchMs === null) throw new Error(`no match of "${FIRST_WORD}" was shown`);
    firstMatch.push(timing.firstMatchMs);
  }
  report({
    name: "search_first_match_ms",
    samples: firstMatch,
    target: { compare: "<", limit: 150 },
    note: "from Enter, reading page 1",
  });
  reportRuns("search", `${PAGES} generated pages`, FIRST_WORD, runs, 4);
  const firstMedian = median(runs.first.map((t) => t.wholeMs));
  const toolMedian = median(runs.tool);
  report({
    name: "search_whole_second_ms",
    samples: second,
    beside: { first: firstMedian, pdftotext: toolMedian },
    target: keptTarget(firstMedian, toolMedian),
    note: `"${SECOND_WORD}" in the same tab, text kept`,
  });
});

it("searches real manuals", async () => {
  for (const [index, manual] of REAL_MANUALS.entries()) {
    const prefix = `search_real${index + 1}`;
    const name = `manual-${index + 1}.pdf`;
    if (!unpackManual(work, manual.source, name)) {
      reportNote(`${prefix}: not measured, ${manual.source} is not installed`);
      continue;
    }
    reportRuns(prefix, `the ${manual.label}`, manual.word, await firstAndReopened(name, manual.word), 2);
  }
});
