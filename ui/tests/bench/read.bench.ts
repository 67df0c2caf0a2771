// Read throughput of read_file_range through the real channel of the web view, beside the raw
// read of the same (page-cache warm) file with dd in the same run.

import { spawnSync } from "node:child_process";
import { openSync, readSync, closeSync } from "node:fs";
import { afterAll, beforeAll, it } from "vitest";
import { startBenchApp, type BenchApp } from "./app";
import { WorkFolder, writePayloadPdf } from "./files";
import { closeTabAndSettle, waitFirstPage } from "./probes";
import { median, report } from "./report";

const PAYLOAD = 1 << 30;
const RUNS = Number(process.env.RUNS ?? 3);
const MB = 1e6;
const BUDGET_MS = Number(process.env.BENCH_BUDGET_S ?? 150) * 1000;

let work: WorkFolder;
let app: BenchApp | undefined;
let path: string;
let size: number;
let readByProgram = 0;

beforeAll(async () => {
  work = new WorkFolder();
  path = work.file("big.pdf");
  size = writePayloadPdf(path, PAYLOAD);
  app = await startBenchApp({ args: [path] });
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

/** Reads the whole file in `range`-byte pieces, one request after another; answers milliseconds. */
async function channelPass(range: number): Promise<number> {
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
    size,
    range,
  );
}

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
      speeds.push(size / MB / ((await channelPass(range)) / 1000));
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
