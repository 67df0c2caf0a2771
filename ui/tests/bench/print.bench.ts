// Printing: a 200-page text document sent by the print worker to a private cupsd's cups-pdf queue,
// in sheets per second, beside `lp` sending the same PDF file to the same queue (the floor: the
// print system taking a finished file); and the worker's peak memory against the document's size.
//
// The queue is stopped while measuring: both senders' jobs are accepted and held, so the queue's
// own conversion (ghostscript) does not run beside the measurement. Both figures are the time until
// the print system has accepted the whole job.

import { execFileSync, spawn } from "node:child_process";
import { readFileSync, statSync, writeFileSync } from "node:fs";
import { PDFDocument, StandardFonts } from "pdf-lib";
import { afterAll, beforeAll, it } from "vitest";
import { executablePath } from "../e2e/harness";
import { cupsMissing, startPrivateCups, type PrivateCups } from "../e2e/print-support";
import { WorkFolder } from "./files";
import { median, report, reportNote } from "./report";

const RUNS = Number(process.env.RUNS ?? 3);
const PAGES = 200;
const MiB = 1024 * 1024;

let work: WorkFolder;
let cups: PrivateCups | null = null;

/** A text file set in 10 pt Helvetica, 60 lines a page. */
async function writeTextPdf(path: string, pages: number): Promise<void> {
  const pdf = await PDFDocument.create();
  const font = await pdf.embedFont(StandardFonts.Helvetica);
  for (let p = 1; p <= pages; p++) {
    const page = pdf.addPage([612, 792]);
    for (let line = 0; line < 60; line++) {
      const text = `Page ${p}, line ${line + 1}: the quick brown fox jumps over the lazy dog, ${(p * 61 + line) % 997} times.`;
      page.drawText(text, { x: 54, y: 740 - line * 11.5, size: 10, font });
    }
  }
  writeFileSync(path, await pdf.save());
}

function jobStream(queue: string, document: Buffer, pages: number): Buffer {
  const job = {
    renderer: "libpoppler-glib.so.8",
    device: queue,
    devmode: [],
    pages: Array.from({ length: pages }, (_, i) => i),
    copies: 1,
    collate: false,
    marginIn: 0.2,
    docName: "print bench",
    password: null,
  };
  const settings = Buffer.from(JSON.stringify(job), "utf8");
  const head = Buffer.alloc(4);
  head.writeUInt32LE(settings.length);
  const length = Buffer.alloc(8);
  length.writeBigUInt64LE(BigInt(document.length));
  return Buffer.concat([head, settings, length, document]);
}

interface WorkerRun {
  readonly ms: number;
  readonly sheets: number;
  readonly peakBytes: number;
}

/** One job through the worker, its input kept open (closing it cancels) until its last line. */
function runWorker(stream: Buffer, env: Record<string, string>): Promise<WorkerRun> {
  return new Promise((resolve, reject) => {
    const started = performance.now();
    // GNU time prints the worker's peak resident set in KiB as the last line of its error output.
    const worker = spawn("/usr/bin/time", ["-f", "%M", executablePath(), "--print-worker"], {
      env: { ...process.env, ...env },
      stdio: ["pipe", "pipe", "pipe"],
    });
    let out = "";
    let err = "";
    let ms = 0;
    let sheets = 0;
    worker.stdout.on("data", (chunk: Buffer) => {
      out += chunk.toString("utf8");
      const lines = out.split("\n");
      out = lines.pop() ?? "";
      for (const line of lines) {
        const event = JSON.parse(line) as { event: string; done?: number; message?: string };
        if (event.event === "progress") sheets = event.done ?? sheets;
        else if (event.event === "done") {
          ms = performance.now() - started;
          worker.stdin.end();
        } else reject(new Error(`the worker ended with ${line}`));
      }
    });
    worker.stderr.on("data", (chunk: Buffer) => (err += chunk.toString("utf8")));
    worker.on("error", reject);
    worker.on("close", (code) => {
      const peak = Number(err.trim().split("\n").pop());
      if (code !== 0 || ms === 0 || !Number.isFinite(peak)) reject(new Error(`the worker exited with ${code}: ${err}`));
      else resolve({ ms, sheets, peakBytes: peak * 1024 });
    });
    worker.stdin.write(stream);
  });
}

beforeAll(async () => {
  work = new WorkFolder();
  if (cupsMissing() === null) {
    cups = await startPrivateCups();
    execFileSync("cupsdisable", [cups.queue], { env: { ...process.env, ...cups.env } });
  }
});

afterAll(async () => {
  if (cups) {
    execFileSync("cancel", ["-a", cups.queue], { env: { ...process.env, ...cups.env } });
    await cups.stop();
  }
  work?.remove();
});

it(`printing a ${PAGES}-page text file through the worker`, async () => {
  if (!cups) {
    reportNote(`print: not measured (${cupsMissing()})`);
    return;
  }
  const env = { ...(process.env as Record<string, string>), ...cups.env };
  const file = work.file("text.pdf");
  await writeTextPdf(file, PAGES);
  const document = readFileSync(file);
  const stream = jobStream(cups.queue, document, PAGES);

  const ours: number[] = [];
  const floor: number[] = [];
  const peaks: number[] = [];
  for (let run = 0; run < RUNS; run++) {
    const worker = await runWorker(stream, cups.env);
    if (worker.sheets !== PAGES) throw new Error(`the worker reported ${worker.sheets} sheets`);
    ours.push(PAGES / (worker.ms / 1000));
    peaks.push(worker.peakBytes / MiB);
    const t0 = performance.now();
    execFileSync("lp", ["-d", cups.queue, "-t", "print bench floor", file], { env, stdio: "ignore" });
    floor.push(PAGES / ((performance.now() - t0) / 1000));
  }
  const jobs = cups.jobs().length;
  if (jobs !== 2 * RUNS) throw new Error(`the queue holds ${jobs} jobs, expected ${2 * RUNS}`);
  const lp = median(floor);
  report({
    name: `print ${PAGES}-page text file through the worker (sheets/s)`,
    samples: ours,
    beside: { "lp, same file, same queue": lp },
    note: `worker/lp ${(median(ours) / lp).toFixed(3)}`,
  });
  const size = statSync(file).size / MiB;
  report({
    name: `print ${PAGES}-page text file: worker peak memory (MiB)`,
    samples: peaks,
    beside: { "document size": size },
    target: { compare: "<=", limit: size + 100, basis: "document size + 100 MiB" },
  });
});
