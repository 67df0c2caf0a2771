// Saving: a 500-page file with 1000 annotations, every page turned, rewritten by the PDF writer
// beside `qpdf --object-streams=generate` on the same file in the same run; the peak memory of
// saving a 200 MB file (pictures on 100 pages) against the file's size; and, in the real program,
// handing 256 MiB to save_file (through a save buffer and as the request's body) beside a raw
// write and fsync of the same bytes.

import { execFileSync } from "node:child_process";
import { randomFillSync } from "node:crypto";
import { closeSync, fsyncSync, openSync, readFileSync, statSync, unlinkSync, writeSync } from "node:fs";
import { afterAll, beforeAll, it } from "vitest";
import { sourceEntries } from "../../src/document/pageRef";
import { DocumentWriter } from "../../src/writer";
import { markupGeometry } from "../../src/writer/appDeps";
import { startBenchApp, type BenchApp } from "./app";
import { WorkFolder, writePayloadPdf } from "./files";
import { closeTabAndSettle, waitFirstPage } from "./probes";
import { median, report } from "./report";

const RUNS = Number(process.env.RUNS ?? 3);
const deps = { markup: markupGeometry };

let work: WorkFolder;

/** Writes numbered objects straight to a file with a classic cross-reference table. */
function writePdf(path: string, objects: (number: number) => Iterable<string | Uint8Array>, count: number, root: number): number {
  const fd = openSync(path, "w");
  let at = 0;
  const put = (data: string | Uint8Array) => {
    const bytes = typeof data === "string" ? Buffer.from(data, "latin1") : data;
    for (let done = 0; done < bytes.length; ) done += writeSync(fd, bytes, done);
    at += bytes.length;
  };
  const offsets: number[] = [];
  try {
    put("%PDF-1.7\n%\xe2\xe3\xcf\xd3\n");
    for (let n = 1; n <= count; n++) {
      offsets.push(at);
      put(`${n} 0 obj\n`);
      for (const part of objects(n)) put(part);
      put("\nendobj\n");
    }
    const xref = at;
    put(`xref\n0 ${count + 1}\n0000000000 65535 f \n`);
    for (const o of offsets) put(`${String(o).padStart(10, "0")} 00000 n \n`);
    put(`trailer\n<< /Size ${count + 1} /Root ${root} 0 R >>\nstartxref\n${xref}\n%%EOF\n`);
  } finally {
    closeSync(fd);
  }
  return at;
}

/**
 * `pages` pages; page i is object 3 + 4i with its content 4 + 4i and two annotations 5 + 4i and
 * 6 + 4i, or with `imageBytes`, a picture of that many random bytes in place of the annotations.
 */
function makeFile(path: string, pages: number, imageBytes = 0): number {
  const page = (i: number) => 3 + 4 * i;
  return writePdf(
    path,
    function* (n) {
      if (n === 1) yield `<< /Type /Catalog /Pages 2 0 R >>`;
      else if (n === 2) yield `<< /Type /Pages /Kids [${Array.from({ length: pages }, (_, i) => `${page(i)} 0 R`).join(" ")}] /Count ${pages} >>`;
      else {
        const i = Math.floor((n - 3) / 4);
        const k = (n - 3) % 4;
        const font = "/Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >>";
        if (k === 0 && imageBytes > 0) {
          yield `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /Contents ${n + 1} 0 R /Resources << ${font} /XObject << /Im ${n + 2} 0 R >> >> >>`;
        } else if (k === 0) {
          yield `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /Contents ${n + 1} 0 R /Resources << ${font} >> /Annots [${n + 2} 0 R ${n + 3} 0 R] >>`;
        } else if (k === 1) {
          const text = `BT /F1 24 Tf 50 700 Td (Page ${i + 1}) Tj ET${imageBytes > 0 ? " q 500 0 0 250 50 300 cm /Im Do Q" : ""}`;
          yield `<< /Length ${text.length} >>\nstream\n${text}\nendstream`;
        } else if (k === 2 && imageBytes > 0) {
          const w = 2000;
          const h = Math.ceil(imageBytes / w);
          yield `<< /Type /XObject /Subtype /Image /Width ${w} /Height ${h} /ColorSpace /DeviceGray /BitsPerComponent 8 /Length ${w * h} >>\nstream\n`;
          yield randomFillSync(Buffer.alloc(w * h));
          yield "\nendstream";
        } else if (imageBytes > 0) yield "null";
        else yield `<< /Type /Annot /Subtype /Square /Rect [${50 + k * 100} 100 ${120 + k * 100} 200] /C [1 0 0] /P ${page(i)} 0 R >>`;
      }
    },
    2 + 4 * pages,
    1,
  );
}

beforeAll(() => {
  work = new WorkFolder();
});

afterAll(() => work.remove());

// First, while the process is still small: its peak resident memory is what the save adds.
it("peak memory of saving a 200 MB file", async () => {
  const path = work.file("big.pdf");
  const size = makeFile(path, 100, 2_000_000);
  const before = process.memoryUsage().rss;
  const bytes = readFileSync(path);
  const writer = await DocumentWriter.open(bytes);
  const out = await writer.build(sourceEntries("main", 100).map((e) => ({ ...e, rotation: 90 as const })), new Map(), deps);
  const peak = process.resourceUsage().maxRSS * 1024;
  if (out.length < size * 0.9) throw new Error(`the saved file is only ${out.length} bytes`);
  report({ name: "save 200 MB file: peak memory / file size", samples: [(peak - before) / size], digits: 2, target: { compare: "<=", limit: 3 } });
});

it("saving 500 pages with 1000 annotations, every page turned", async () => {
  const path = work.file("annotated.pdf");
  makeFile(path, 500);
  const bytes = readFileSync(path);
  const pages = sourceEntries("main", 500).map((e) => ({ ...e, rotation: 90 as const }));
  const ours: number[] = [];
  const theirs: number[] = [];
  for (let run = 0; run < RUNS; run++) {
    const t0 = performance.now();
    const writer = await DocumentWriter.open(bytes);
    const out = await writer.build(pages, new Map(), deps);
    ours.push(performance.now() - t0);
    if (out.length === 0) throw new Error("nothing was written");
    const t1 = performance.now();
    execFileSync("qpdf", ["--object-streams=generate", path, work.file("qpdf.pdf")]);
    theirs.push(performance.now() - t1);
  }
  const qpdf = median(theirs);
  report({ name: "save 500 pages, 1000 annotations, all turned (ms)", samples: ours, beside: { "qpdf --object-streams=generate": qpdf }, target: { compare: "<=", limit: 2 * qpdf, basis: "2 × qpdf" } });
});

/** Hands `length` bytes to save_file for `path` from the page; answers milliseconds. */
async function pageSaveMs(app: BenchApp, path: string, length: number, how: "buffer" | "body"): Promise<number> {
  return app.exec<number>(
    `const [path, length, how] = args;
     const post = async (command, body, headers) => {
       const response = await window.__bench.fetch("ipc://localhost/" + command, { method: "POST", headers, body });
       if (!response.ok) throw new Error(command + ": " + (await response.text()));
       return response;
     };
     const bytes = new Uint8Array(length);
     for (let i = 0; i < length; i += 4096) bytes[i] = i & 255;
     const pathHeader = { "content-type": "application/octet-stream", path: encodeURIComponent(path) };
     const started = performance.now();
     if (how === "buffer") {
       if (typeof writeFrom !== "function") throw new Error("the page has no writeFrom: the extension did not load");
       const opened = await post("open_save_buffer", JSON.stringify({ length }), { "content-type": "application/json" });
       const { handle } = await opened.json();
       if (handle === null) throw new Error("the host made no save buffer");
       if (writeFrom(handle, 0, bytes) !== length) throw new Error("writeFrom wrote short");
       await post("save_file", new Uint8Array(0), { ...pathHeader, handle: String(handle) });
     } else {
       await post("save_file", bytes, pathHeader);
     }
     return performance.now() - started;`,
    path,
    length,
    how,
  );
}

it("hands a 256 MiB document to save_file, beside a raw write and fsync of the same bytes", async () => {
  const length = 256 << 20;
  const path = work.file("target.pdf");
  writePayloadPdf(path, 1024);
  const app = await startBenchApp({ args: [path] });
  try {
    // The one path the host lets the page save to is the file it opened; the tab goes first so
    // nothing reads the file while it is replaced.
    await waitFirstPage(app, path);
    await closeTabAndSettle(app);
    const buffer: number[] = [];
    const body: number[] = [];
    const raw: number[] = [];
    const MB = 1e6;
    for (let run = 0; run < RUNS; run++) {
      buffer.push(length / MB / ((await pageSaveMs(app, path, length, "buffer")) / 1000));
      if (statSync(path).size !== length) throw new Error("the save through a buffer wrote the wrong size");
      body.push(length / MB / ((await pageSaveMs(app, path, length, "body")) / 1000));
      const scratch = work.file(`raw-write-${run}.bin`);
      const fd = openSync(scratch, "w");
      const bytes = Buffer.alloc(length, 1);
      const started = performance.now();
      for (let done = 0; done < length; ) done += writeSync(fd, bytes, done);
      fsyncSync(fd);
      closeSync(fd);
      raw.push(length / MB / ((performance.now() - started) / 1000));
      unlinkSync(scratch);
    }
    const rawMedian = median(raw);
    report({ name: "save_raw_write_fsync_MBps", samples: raw, note: "write and fsync of 256 MiB from node" });
    report({
      name: "save_file_buffer_MBps",
      samples: buffer,
      beside: { "raw write+fsync": rawMedian },
      note: "open_save_buffer, writeFrom, save_file naming the buffer: temporary file, fsync, rename",
    });
    report({
      name: "save_file_body_MBps",
      samples: body,
      beside: { "raw write+fsync": rawMedian },
      note: "the fallback: 256 MiB as the request body through the channel",
    });
  } finally {
    await app.close();
  }
});
