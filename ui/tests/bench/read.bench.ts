// Read throughput of read_file_range through the real channel of the web view, beside the raw
// read of the same (page-cache warm) file with dd in the same run.

import { execFileSync } from "node:child_process";
import { openSync, readSync, closeSync } from "node:fs";
import { afterAll, beforeAll, it } from "vitest";
import type { RunningApp } from "../e2e/harness";
import { startBenchApp } from "./app";
import { WorkFolder, writePayloadPdf } from "./files";
import { median, report } from "./report";

const PAYLOAD = 1 << 30;
const RUNS = Number(process.env.RUNS ?? 3);
const MB = 1e6;
const BUDGET_MS = Number(process.env.BENCH_BUDGET_S ?? 150) * 1000;

let work: WorkFolder;
let app: RunningApp | undefined;
let path: string;
let size: number;

beforeAll(async () => {
  work = new WorkFolder();
  path = work.file("big.pdf");
  size = writePayloadPdf(path, PAYLOAD);
  app = await startBenchApp({ args: [path] });
});

afterAll(async () => {
  await app?.close();
  work?.remove();
});

function rawReadMBps(): number {
  const started = process.hrtime.bigint();
  execFileSync("dd", [`if=${path}`, "of=/dev/null", "bs=1M"], { stdio: "ignore" });
  const seconds = Number(process.hrtime.bigint() - started) / 1e9;
  return size / MB / seconds;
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
     const started = performance.now();
     for (let offset = 0; offset < size; offset += range) {
       const response = await fetch("ipc://localhost/read_file_range", {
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
     const response = await fetch("ipc://localhost/read_file_range", {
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
    name: "read_256k_MBps",
    samples: small,
    beside: { "raw disk": rawMedian },
    target: { compare: ">=", limit: rawMedian / 4, basis: "1/4 of raw disk" },
  });
  report({ name: "read_64m_MBps", samples: large, beside: { "raw disk": rawMedian } });
});
