// Read throughput in the real program, beside raw reads of the same (page-cache warm) file in the
// same run: the fast path (`readInto` of the web process extension over a descriptor the host
// handed over) in 256 KiB and 16 MiB ranges against a raw pread loop of the same ranges, and
// read_file_range through the channel (the fallback, over the file's first 256 MiB) against dd. (The other direction, save_file,
// is in save.bench.ts.)

import { spawnSync } from "node:child_process";
import { openSync, readSync, closeSync, readdirSync } from "node:fs";
import { afterAll, beforeAll, it } from "vitest";
import { readFileSync } from "node:fs";
import { startBenchApp, webProcessPid, type BenchApp } from "./app";
import { WorkFolder, writePayloadPdf } from "./files";
import { closeTabAndSettle, waitFirstPage } from "./probes";
import { median, report } from "./report";

const PAYLOAD = 1 << 30;
const RUNS = Number(process.env.RUNS ?? 3);
const MB = 1e6;
const BUDGET_MS = Number(process.env.BENCH_BUDGET_S ?? 60) * 1000;

let work: WorkFolder;
let app: BenchApp | undefined;
let path: string;
let size: number;
let readByProgram = 0;
let engineFetch: EngineFetch | undefined;

/**
 * Processor time the main thread of a process has run so far, in milliseconds (schedstat counts
 * nanoseconds). In the web process that is where the page's script and readInto run.
 */
function mainThreadCpuMs(pid: number): number {
  return threadCpuMs(`/proc/${pid}/task/${pid}`);
}

function threadCpuMs(folder: string): number {
  return Number(readFileSync(`${folder}/schedstat`, "utf8").split(" ")[0]) / 1e6;
}

/** Bytes the web process has read so far (its preads through readInto among them). */
function webProcessReadBytes(pid: number): number {
  const match = readFileSync(`/proc/${pid}/io`, "utf8").match(/^rchar:\s+(\d+)/m);
  if (!match) throw new Error(`no rchar for process ${pid}`);
  return Number(match[1]);
}

/** Processor time (ms) and minor page faults of each thread of a process, by thread id. */
function threadUse(pid: number): Map<string, { name: string; cpuMs: number; faults: number }> {
  const use = new Map<string, { name: string; cpuMs: number; faults: number }>();
  for (const tid of readdirSync(`/proc/${pid}/task`)) {
    const folder = `/proc/${pid}/task/${tid}`;
    try {
      const stat = readFileSync(`${folder}/stat`, "utf8");
      // The fields after the command name's closing parenthesis; minflt is the eighth.
      const faults = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[7]);
      use.set(tid, { name: readFileSync(`${folder}/comm`, "utf8").trim(), cpuMs: threadCpuMs(folder), faults });
    } catch {
      // the thread ended while we looked
    }
  }
  return use;
}

interface EngineFetch {
  mbps: number;
  /** Over the measured half of the file: the web process's main thread and the engine's worker. */
  mainCpuMs: number;
  workerCpuMs: number;
  workerFaults: number;
}

/**
 * The engine's own reading of the file the program opened: after the first page it fetches the
 * rest in the background through the range transport. Samples what the web process has read and
 * answers MB/s between a quarter and three quarters of the file with what its threads did meanwhile
 * (the worker is the busiest "WebCore: Worker" thread), or undefined when the fetch was past its
 * first quarter before sampling began or did not reach three quarters within a minute.
 */
async function engineFetchMBps(pid: number, base: number): Promise<EngineFetch | undefined> {
  const quarter = base + size / 4;
  const threeQuarters = base + (3 * size) / 4;
  const end = performance.now() + 60000;
  let from: { at: number; use: ReturnType<typeof threadUse> } | undefined;
  while (performance.now() < end) {
    const read = webProcessReadBytes(pid);
    const now = performance.now();
    if (from === undefined) {
      if (read >= threeQuarters) return undefined;
      if (read >= quarter) from = { at: now, use: threadUse(pid) };
    } else if (read >= threeQuarters) {
      const use = threadUse(pid);
      const spent = (tid: string) => {
        const [before, after] = [from!.use.get(tid), use.get(tid)];
        return { cpuMs: (after?.cpuMs ?? 0) - (before?.cpuMs ?? 0), faults: (after?.faults ?? 0) - (before?.faults ?? 0) };
      };
      const workers = [...use].filter(([, t]) => t.name.startsWith("WebCore: Worker")).map(([tid]) => spent(tid));
      const worker = workers.sort((a, b) => b.cpuMs - a.cpuMs)[0] ?? { cpuMs: NaN, faults: NaN };
      return {
        mbps: size / 2 / MB / ((now - from.at) / 1000),
        mainCpuMs: spent(String(pid)).cpuMs,
        workerCpuMs: worker.cpuMs,
        workerFaults: worker.faults,
      };
    }
    await new Promise((resolve) => setTimeout(resolve, 2));
  }
  return undefined;
}

beforeAll(async () => {
  work = new WorkFolder();
  path = work.file("big.pdf");
  size = writePayloadPdf(path, PAYLOAD);
  app = await startBenchApp({ args: [path] });
  const pid = webProcessPid(app);
  engineFetch = await engineFetchMBps(pid, webProcessReadBytes(pid));
  // The program opens the file in a tab and its engine goes on fetching the whole file in the
  // background; closing the tab stops that, so the channel carries only the passes below.
  await waitFirstPage(app, path);
  readByProgram = await closeTabAndSettle(app);
});

afterAll(async () => {
  await app?.close();
  work?.remove();
});

function rawReadMBps(): number {
  const result = spawnSync("dd", [`if=${path}`, "of=/dev/null", "bs=1M"], {
    encoding: "utf8",
    env: { ...process.env, LC_ALL: "C" },
  });
  // dd's own timing leaves out starting the process: "... bytes (...) copied, 0.117 s, 9.2 GB/s".
  const match = result.stderr?.match(/^(\d+) bytes .* copied, ([\d.]+) s/m);
  if (result.status !== 0 || !match) throw new Error(`dd failed: ${result.stderr}`);
  return Number(match[1]) / MB / Number(match[2]);
}

function fileBytes(offset: number, length: number): number[] {
  const fd = openSync(path, "r");
  try {
    const buffer = Buffer.alloc(length);
    readSync(fd, buffer, 0, length, offset);
    return [...buffer];
  } finally {
    closeSync(fd);
  }
}

/**
 * A raw pread loop over the whole file in `range`-byte reads into one buffer; answers MB/s and the
 * processor time its thread took in milliseconds.
 */
function rawPread(range: number): { mbps: number; cpuMs: number } {
  const fd = openSync(path, "r");
  try {
    const buffer = Buffer.alloc(range);
    const cpu = threadCpuMs("/proc/thread-self");
    const started = performance.now();
    for (let offset = 0; offset < size; offset += range) {
      const want = Math.min(range, size - offset);
      let filled = 0;
      while (filled < want) {
        const got = readSync(fd, buffer, filled, want - filled, offset + filled);
        if (got === 0) break;
        filled += got;
      }
      if (filled !== want) throw new Error(`pread at ${offset}: ${filled} of ${want} bytes`);
    }
    const elapsed = performance.now() - started;
    return { mbps: size / MB / (elapsed / 1000), cpuMs: threadCpuMs("/proc/thread-self") - cpu };
  } finally {
    closeSync(fd);
  }
}

/**
 * A raw pread loop that keeps the whole file, as the engine does (its worker holds every byte of
 * the document in one array): 4 MiB reads into one fresh array of the file's size. Unlike the
 * reused buffer above, every page of it is touched for the first time; answers MB/s.
 */
function rawPreadKeptMBps(): number {
  const fd = openSync(path, "r");
  try {
    const started = performance.now();
    const whole = Buffer.allocUnsafeSlow(size);
    for (let filled = 0; filled < size; ) {
      const got = readSync(fd, whole, filled, Math.min(4 << 20, size - filled), filled);
      if (got === 0) throw new Error(`pread at ${filled}: the file ended early`);
      filled += got;
    }
    return size / MB / ((performance.now() - started) / 1000);
  } finally {
    closeSync(fd);
  }
}

/** The engine's stream array the range pass below copies into: a ring, written once before timing. */
const RING_BYTES = 64 << 20;

/**
 * Reads the whole file in `range`-byte ranges through readInto; answers MB/s and the processor time
 * of the web process's main thread. "reused" reads every range into one array. "transport" goes the
 * way a range goes to the engine: the reader asks for one range at a time in a message; each is
 * read into one 4 MiB buffer and copied into a range buffer (one handed back earlier, or a new one),
 * which travels to the reader in the answer; the reader copies it into its stream array, asks for
 * the next range and hands the buffer back, in that order, as the engine's worker does. Both ends
 * run on the main thread here (the page may start no worker of its own), so the reader's copy is
 * counted too; the figure is what the engine receives, a little pessimistic.
 */
async function handlePass(range: number, mode: "reused" | "transport"): Promise<{ mbps: number; cpuMs: number }> {
  const post = `const post = async (command, body) => {
       const response = await window.__bench.fetch("ipc://localhost/" + command, {
         method: "POST", headers: { "content-type": "application/json" }, body: JSON.stringify(body) });
       if (!response.ok) throw new Error(command + ": " + (await response.text()));
       return response.json();
     };`;
  // The handle and the arrays are made in a script of their own, so the processor time taken
  // around the pass is the reading alone.
  await app!.exec(
    `const [path, range, mode, ringBytes] = args;
     ${post}
     if (typeof readInto !== "function") throw new Error("the page has no readInto: the extension did not load");
     const { handle } = await post("open_file_handle", { path });
     if (handle === null) throw new Error("the host handed over no file handle");
     const shared = new Uint8Array(range);
     const scratch = new Uint8Array(4194304);
     const ring = mode === "transport" ? new Uint8Array(ringBytes) : new Uint8Array(0);
     // Written once before timing, as the raw loop's zero-filled buffer is: a fresh array's first
     // touch costs page faults, which are no part of reading.
     for (const array of [shared, scratch, ring]) array.fill(1);
     window.__readPass = { handle, shared, scratch, ring };`,
    path,
    range,
    mode,
    RING_BYTES,
  );
  const pid = webProcessPid(app!);
  const cpuBefore = mainThreadCpuMs(pid);
  const ms = await app!.exec<number>(
    `const [size, range, mode] = args;
     const { handle, shared, scratch, ring } = window.__readPass;
     const PIECE = 4194304;
     const check = (offset, filled, want) => {
       if (filled !== want) throw new Error("readInto at " + offset + ": " + filled + " of " + want + " bytes");
     };
     if (mode === "reused") {
       const started = performance.now();
       for (let offset = 0; offset < size; offset += range) {
         const want = Math.min(range, size - offset);
         const target = want === range ? shared : shared.subarray(0, want);
         let filled = 0;
         while (filled < want) {
           const end = Math.min(want, filled + PIECE);
           const got = readInto(handle, offset + filled, filled === 0 && end === want ? target : target.subarray(filled, end));
           if (got === 0) break;
           filled += got;
         }
         check(offset, filled, want);
       }
       return performance.now() - started;
     }
     let view = scratch;
     const scratchView = (length) => (view.length === length ? view : (view = scratch.subarray(0, length)));
     const kept = [];
     // Both ends post to the window (in process, as a worker's messages are; a message port's may
     // go through another process); each end takes the messages meant for it.
     const TAG = "korvia-read-pass";
     const reader = { postMessage: (data, transfer = []) => window.postMessage({ [TAG]: "transport", ...data }, "*", transfer) };
     const transport = { postMessage: (data, transfer = []) => window.postMessage({ [TAG]: "reader", ...data }, "*", transfer) };
     let received = 0;
     let listener;
     const started = performance.now();
     const done = new Promise((resolve, reject) => {
       const atReader = ({ begin, chunk }) => {
         ring.set(chunk, begin % ring.length);
         received += chunk.length;
         const next = begin + chunk.length;
         if (next < size) reader.postMessage({ next });
         else resolve(performance.now() - started);
         reader.postMessage({ back: chunk.buffer }, [chunk.buffer]);
       };
       const atTransport = async ({ next, back }) => {
         if (back) {
           kept.push(back);
           return;
         }
         try {
           await null; // the transport's read runs after an await, as the file source's does
           const want = Math.min(range, size - next);
           const returned = kept.pop();
           const target = returned && returned.byteLength === want ? new Uint8Array(returned) : new Uint8Array(want);
           let filled = 0;
           while (filled < want) {
             const piece = scratchView(Math.min(want - filled, PIECE));
             const got = readInto(handle, next + filled, piece);
             if (got === 0) break;
             target.set(got === piece.length ? piece : piece.subarray(0, got), filled);
             filled += got;
           }
           check(next, filled, want);
           transport.postMessage({ begin: next, chunk: target }, [target.buffer]);
         } catch (err) {
           reject(err);
         }
       };
       listener = ({ data }) => {
         if (data?.[TAG] === "reader") atReader(data);
         else if (data?.[TAG] === "transport") void atTransport(data);
       };
       window.addEventListener("message", listener);
     });
     reader.postMessage({ next: 0 });
     const ms = await done.finally(() => window.removeEventListener("message", listener));
     if (received !== size) throw new Error("the reader received " + received + " of " + size + " bytes");
     return ms;`,
    size,
    range,
    mode,
  );
  const cpuMs = mainThreadCpuMs(pid) - cpuBefore;
  await app!.exec(
    `${post}
     const { handle } = window.__readPass;
     delete window.__readPass;
     await post("close_file_handle", { handle });`,
  );
  return { mbps: size / MB / (ms / 1000), cpuMs };
}

/** The channel is the slow fallback: its passes read this much of the file, not all of it. */
const CHANNEL_SPAN = 256 << 20;

/** Reads the first `span` bytes in `range`-byte pieces, one request after another; answers milliseconds. */
async function channelPass(range: number, span: number): Promise<number> {
  return app!.exec<number>(
    `const [path, size, range] = args;
     const fetchInPage = window.__bench.fetch;
     const started = performance.now();
     for (let offset = 0; offset < size; offset += range) {
       const response = await fetchInPage("ipc://localhost/read_file_range", {
         method: "POST",
         headers: { "content-type": "application/json" },
         body: JSON.stringify({ path, offset, length: range }),
       });
       if (!response.ok) throw new Error("read_file_range: " + response.status + " " + (await response.text()));
       const got = (await response.arrayBuffer()).byteLength;
       const expected = Math.min(range, size - offset);
       if (got !== expected) throw new Error("read_file_range at " + offset + ": " + got + " bytes, expected " + expected);
     }
     return performance.now() - started;`,
    path,
    span,
    range,
  );
}

it("reads a 1 GiB file by ranges through the file handle, beside a raw pread loop", async () => {
  rawReadMBps(); // the whole file into the page cache
  for (const [range, label, share] of [
    [256 << 10, "256k", 0.7],
    [16 << 20, "16m", 0.8],
  ] as const) {
    const runs: Record<"raw" | "reused" | "transport", { mbps: number; cpuMs: number }[]> = { raw: [], reused: [], transport: [] };
    for (let run = 0; run < RUNS; run++) {
      runs.raw.push(rawPread(range));
      runs.reused.push(await handlePass(range, "reused"));
      runs.transport.push(await handlePass(range, "transport"));
    }
    const [raw, reused, transport] = [runs.raw, runs.reused, runs.transport].map((list) => list.map((r) => r.mbps));
    const rawMedian = median(raw);
    const target = { compare: ">=" as const, limit: rawMedian * share, basis: `${share * 100} % of raw pread` };
    report({ name: `read_raw_pread_${label}_MBps`, samples: raw, note: "pread loop into one buffer, page cache warm" });
    if (label === "256k") {
      const kept = rawPreadKeptMBps();
      report({
        name: "read_raw_pread_kept_MBps",
        samples: [kept],
        note: "pread loop in 4 MiB reads into one fresh array of the file's size, as a reader keeping the whole file",
      });
      report({
        name: "read_engine_background_MBps",
        samples: engineFetch === undefined ? [] : [engineFetch.mbps],
        beside: { "raw pread 256 KiB": rawMedian, "raw pread kept": kept },
        note: "the engine fetching the opened file through its transport after the first page (one run; the web process's reads from 1/4 to 3/4 of the file)",
      });
      report({
        name: "read_engine_background_worker_cpu_ms",
        samples: engineFetch === undefined ? [] : [engineFetch.workerCpuMs],
        beside: engineFetch === undefined ? {} : { "main thread": engineFetch.mainCpuMs, "worker page faults": engineFetch.workerFaults },
        note: "processor time of the engine's worker thread over that half of the file (512 MiB), beside the web process's main thread's and the worker's page faults (131072 pages of 4 KiB)",
      });
    }
    report({ name: `read_handle_${label}_MBps`, samples: reused, beside: { "raw pread": rawMedian }, target, note: "readInto into one reused array" });
    report({
      name: `read_handle_transport_${label}_MBps`,
      samples: transport,
      beside: { "raw pread": rawMedian },
      target,
      note: "as ranges reach the engine: asked for one at a time by message, read into one 4 MiB buffer, copied into a range buffer handed back, sent, copied into the reader's stream and handed back (both ends on the main thread)",
    });
    // On a busy machine the passes above wait for a processor as much as they read; processor
    // time per pass is steadier.
    const rawCpu = median(runs.raw.map((r) => r.cpuMs));
    for (const mode of ["reused", "transport"] as const) {
      report({
        name: `read_handle_${mode === "reused" ? "" : "transport_"}${label}_cpu_ms`,
        samples: runs[mode].map((r) => r.cpuMs),
        beside: { "raw pread": rawCpu },
        note: "processor time of the web process's main thread for one pass over the file, beside the raw loop's",
      });
    }
  }
});

it("reads a 1 GiB file by ranges through the channel", async () => {
  // The channel must answer the file's own bytes, not merely the right number of them.
  const probe = { offset: size - 300_000, length: 64 };
  const answered = await app!.exec<number[]>(
    `const [path, offset, length] = args;
     const response = await window.__bench.fetch("ipc://localhost/read_file_range", {
       method: "POST", body: JSON.stringify({ path, offset, length }) });
     if (!response.ok) throw new Error("read_file_range: " + response.status + " " + (await response.text()));
     return Array.from(new Uint8Array(await response.arrayBuffer()));`,
    path,
    probe.offset,
    probe.length,
  );
  if (answered.join() !== fileBytes(probe.offset, probe.length).join()) {
    throw new Error("read_file_range answered bytes that differ from the file");
  }

  rawReadMBps(); // brings the whole file into the page cache, so every figure below reads it warm
  const raw: number[] = [];
  const passes = async (range: number): Promise<number[]> => {
    const speeds: number[] = [];
    const started = Date.now();
    // A slow channel would keep a full set of runs going for many minutes; fewer runs still tell.
    while (speeds.length < RUNS && (speeds.length === 0 || Date.now() - started < BUDGET_MS)) {
      raw.push(rawReadMBps());
      speeds.push(CHANNEL_SPAN / MB / ((await channelPass(range, CHANNEL_SPAN)) / 1000));
    }
    return speeds;
  };
  const small = await passes(256 << 10);
  const large = await passes(64 << 20);
  const rawMedian = median(raw);
  report({ name: "read_raw_disk_MBps", samples: raw, note: "dd bs=1M, page cache warm" });
  report({
    name: "read_by_program_before_tab_closed_MiB",
    samples: [readByProgram / (1 << 20)],
    note: "the program's own reads of the file from open to its tab closing, before the passes",
  });
  report({
    name: "read_256k_MBps",
    samples: small,
    beside: { "raw disk": rawMedian },
    target: { compare: ">=", limit: rawMedian / 4, basis: "1/4 of raw disk" },
  });
  report({ name: "read_64m_MBps", samples: large, beside: { "raw disk": rawMedian } });
});
