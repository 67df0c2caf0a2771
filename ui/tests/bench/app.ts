// Starting the real program for a benchmark and reading figures about its processes.

import { readFileSync, readdirSync } from "node:fs";
import { startApp, type RunningApp, type StartOptions } from "../e2e/harness";
import { installProbes } from "./probes";

export interface BenchApp extends RunningApp {
  /** Epoch milliseconds at which the page probes were installed. */
  probesAt: number;
}

/** Starts the program and puts the page probes in as soon as the UI has loaded. */
export async function startBenchApp(options: StartOptions = {}): Promise<BenchApp> {
  const app = await startApp(options);
  try {
    const probesAt = await installProbes(app);
    // A pass over a large file runs as one script; the harness default of 30 s is too short.
    await app.session.setTimeouts({ script: 600_000 });
    return Object.assign(app, { probesAt });
  } catch (err) {
    await app.close();
    throw err;
  }
}

function readProc(pid: number, file: string): string | undefined {
  try {
    return readFileSync(`/proc/${pid}/${file}`, "utf8");
  } catch {
    return undefined;
  }
}

function parentOf(pid: number): number | undefined {
  const stat = readProc(pid, "stat");
  if (!stat) return undefined;
  // The command name may hold spaces and parentheses; the fields after its last ")" are fixed.
  const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
  return Number(fields[1]);
}

function commandName(pid: number): string {
  return (readProc(pid, "comm") ?? "").trim();
}

function descendants(root: number): number[] {
  const children = new Map<number, number[]>();
  for (const entry of readdirSync("/proc")) {
    const pid = Number(entry);
    if (!Number.isInteger(pid)) continue;
    const parent = parentOf(pid);
    if (parent === undefined) continue;
    children.set(parent, [...(children.get(parent) ?? []), pid]);
  }
  const found: number[] = [];
  const queue = [root];
  while (queue.length) {
    const next = children.get(queue.shift()!) ?? [];
    found.push(...next);
    queue.push(...next);
  }
  return found;
}

/** The pid of the program started for `app`: the korvia-viewer process under its driver. */
export function appPid(app: RunningApp): number {
  const driverPid = findDriverPid(app);
  const pid = descendants(driverPid).find((p) => commandName(p).startsWith("korvia-viewer"));
  if (pid === undefined) throw new Error("the korvia-viewer process was not found");
  return pid;
}

function findDriverPid(app: RunningApp): number {
  // The harness starts WebKitWebDriver with the app's private DISPLAY in its environment.
  const display = app.env.DISPLAY;
  for (const entry of readdirSync("/proc")) {
    const pid = Number(entry);
    if (!Number.isInteger(pid) || commandName(pid) !== "WebKitWebDriver") continue;
    const environ = readProc(pid, "environ") ?? "";
    if (environ.split("\0").includes(`DISPLAY=${display}`)) return pid;
  }
  throw new Error("the WebKitWebDriver of this app was not found");
}

/** The web process showing the UI: the WebKitWebProcess child of the program. */
export function webProcessPid(app: RunningApp): number {
  // The kernel keeps 15 characters of a command name: "WebKitWebProces".
  const pid = descendants(appPid(app)).find((p) => commandName(p).startsWith("WebKitWebProces"));
  if (pid === undefined) throw new Error("the WebKitWebProcess of the program was not found");
  return pid;
}

/** Resident memory of a process in MiB (VmRSS). */
export function residentMiB(pid: number): number {
  const status = readProc(pid, "status");
  const match = status?.match(/^VmRSS:\s+(\d+)\s+kB/m);
  if (!match) throw new Error(`no VmRSS for process ${pid}`);
  return Number(match[1]) / 1024;
}

/**
 * The kernel's summary of a process's mappings in MiB (/proc/PID/smaps_rollup): Rss, Pss, Anonymous
 * (heaps, JavaScript, bitmaps) and the file-backed rest. Empty when the kernel does not offer it.
 */
export function memorySummaryMiB(pid: number): Record<string, number> {
  const rollup = readProc(pid, "smaps_rollup") ?? "";
  const figures: Record<string, number> = {};
  for (const line of rollup.split("\n")) {
    const match = line.match(/^(\w+):\s+(\d+)\s+kB/);
    if (match) figures[match[1]] = Number(match[2]) / 1024;
  }
  return figures;
}

/**
 * Resident MiB per kind of mapping (/proc/PID/smaps): named mappings by their name, anonymous ones
 * as "anon". Only kinds holding at least `minMiB`.
 */
export function residentByMapping(pid: number, minMiB = 4): Record<string, number> {
  const smaps = readProc(pid, "smaps") ?? "";
  const totals: Record<string, number> = {};
  let name = "anon";
  for (const line of smaps.split("\n")) {
    const header = line.match(/^[0-9a-f]+-[0-9a-f]+ \S+ \S+ \S+ \S+\s*(.*)$/);
    if (header) {
      name = header[1].trim() || "anon";
      continue;
    }
    const rss = line.match(/^Rss:\s+(\d+)\s+kB/);
    if (rss) totals[name] = (totals[name] ?? 0) + Number(rss[1]) / 1024;
  }
  return Object.fromEntries(Object.entries(totals).filter(([, mib]) => mib >= minMiB).sort((a, b) => b[1] - a[1]));
}

/**
 * Processor time a process has used so far, user and system, all its threads, in milliseconds (to
 * the kernel's 10 ms clock tick).
 */
export function processorMs(pid: number): number {
  const stat = readProc(pid, "stat");
  if (!stat) throw new Error(`process ${pid} is gone`);
  const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
  // Fields 14 and 15 of the whole line (utime, stime, in clock ticks) are 12 and 13 after the name.
  return (Number(fields[11]) + Number(fields[12])) * 10;
}

/** Processor time so far of each live thread of a process, by thread id, with the thread's name. */
export function threadProcessorMs(pid: number): Map<number, { name: string; ms: number }> {
  const threads = new Map<number, { name: string; ms: number }>();
  let tids: string[];
  try {
    tids = readdirSync(`/proc/${pid}/task`);
  } catch {
    throw new Error(`process ${pid} is gone`);
  }
  for (const tid of tids) {
    const stat = readProc(pid, `task/${tid}/stat`);
    if (!stat) continue;
    const name = stat.slice(stat.indexOf("(") + 1, stat.lastIndexOf(")"));
    const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
    threads.set(Number(tid), { name, ms: (Number(fields[11]) + Number(fields[12])) * 10 });
  }
  return threads;
}

/**
 * Processor time each thread of `pid` used between two readings, summed by thread name, largest
 * first; threads that ended meanwhile are counted together from the process's own total.
 */
export function threadShares(
  before: { total: number; threads: Map<number, { name: string; ms: number }> },
  after: { total: number; threads: Map<number, { name: string; ms: number }> },
): [string, number][] {
  const byName = new Map<string, number>();
  let live = 0;
  for (const [tid, now] of after.threads) {
    const used = now.ms - (before.threads.get(tid)?.ms ?? 0);
    live += used;
    if (used > 0) byName.set(now.name, (byName.get(now.name) ?? 0) + used);
  }
  const ended = after.total - before.total - live;
  if (ended > 0) byName.set("(ended threads)", ended);
  return [...byName].sort((a, b) => b[1] - a[1]);
}

/** How many threads a process runs (the engine's workers are threads of the web process). */
export function threadCount(pid: number): number {
  const match = (readProc(pid, "status") ?? "").match(/^Threads:\s+(\d+)/m);
  return match ? Number(match[1]) : Number.NaN;
}

export async function pause(ms: number): Promise<void> {
  await new Promise((resolve) => setTimeout(resolve, ms));
}

/** When a process started, in epoch milliseconds (to the kernel's 10 ms clock tick). */
export function processStartedAt(pid: number): number {
  const stat = readProc(pid, "stat");
  if (!stat) throw new Error(`process ${pid} is gone`);
  const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
  // Field 22 of the whole line (starttime, in clock ticks since boot) is field 20 after the name.
  const startedTicks = Number(fields[19]);
  const now = Date.now();
  const uptimeSeconds = Number(readFileSync("/proc/uptime", "utf8").split(" ")[0]);
  const ticksPerSecond = 100;
  return now - (uptimeSeconds - startedTicks / ticksPerSecond) * 1000;
}
