#!/usr/bin/env node
// Processor time of reading a whole document's text in the engine's worker code, outside the
// program: the worker entry the app loads (our page-text hook and the patched engine) is bundled
// for Node and answers the same "page texts" requests the document's text pass sends, on this
// thread. V8 rather than the web view's engine, but waste in the text path shows in both; run it
// under `node --cpu-prof` or `perf stat -e instructions` to see where the time goes.
//
// Usage: tools/bench/text-cpu.mjs [--text-only] [--runs N] [--dump OUT.json] [--worker W.mjs] file.pdf...
//        tools/bench/text-cpu.mjs --bundle W.mjs
//   --text-only  opens the files as the text helper does (font programs not converted)
//   --dump       writes every page's text and runs (start, length) per file, for comparing builds
//   --bundle     only writes the worker bundle, to run an older build's worker later with --worker
// Needs the patched engine (node tools/patch-engine.mjs).
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { basename, join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const root = fileURLToPath(new URL("../..", import.meta.url));
const ui = join(root, "ui");
const require = createRequire(join(ui, "package.json"));

const args = process.argv.slice(2);
let textOnly = false;
let runs = 1;
let dump = null;
let bundleOnly = null;
let workerFile = null;
const files = [];
for (let i = 0; i < args.length; i++) {
  if (args[i] === "--text-only") textOnly = true;
  else if (args[i] === "--runs") runs = Number(args[++i]);
  else if (args[i] === "--dump") dump = args[++i];
  else if (args[i] === "--bundle") bundleOnly = args[++i];
  else if (args[i] === "--worker") workerFile = args[++i];
  else files.push(args[i]);
}
if ((files.length === 0 && !bundleOnly) || !(runs >= 1)) {
  console.error("usage: text-cpu.mjs [--text-only] [--runs N] [--dump OUT.json] [--worker W.mjs] file.pdf...");
  process.exit(2);
}

// The same pages per message as the text pass asks for at most.
const BATCH = 16;

async function bundleWorker(out) {
  const { rolldown } = await import(pathToFileURL(require.resolve("rolldown")).href);
  const dir = mkdtempSync(join(tmpdir(), "korvia-text-cpu-"));
  const entry = join(dir, "entry.mjs");
  writeFileSync(entry, `import ${JSON.stringify(join(ui, "src/engine/workerEntry.ts"))};\n`);
  const bundle = await rolldown({ input: entry, logLevel: "silent" });
  await bundle.write({ file: out ?? join(dir, "worker.mjs"), format: "esm" });
  await bundle.close();
  return { dir, out: out ?? join(dir, "worker.mjs") };
}

if (bundleOnly) {
  rmSync((await bundleWorker(resolve(bundleOnly))).dir, { recursive: true, force: true });
  process.exit(0);
}
const worker = workerFile ? { dir: null, out: resolve(workerFile) } : await bundleWorker();
try {
  // Node 20 lacks a few newer built-ins the engine uses; the main-thread bundle builds a few drawing matrices when loaded; no drawing happens here.
  globalThis.DOMMatrix ??= class DOMMatrix {};
  globalThis.Path2D ??= class Path2D {};
  Promise.withResolvers ??= function withResolvers() {
    let resolve, reject;
    const promise = new this((yes, no) => {
      resolve = yes;
      reject = no;
    });
    return { promise, resolve, reject };
  };
  Uint8Array.prototype.toHex ??= function toHex() {
    return Array.from(this, (b) => b.toString(16).padStart(2, "0")).join("");
  };
  Promise.try ??= function (action, ...values) {
    return new this((resolve) => resolve(action(...values)));
  };
  // The worker bundle sets globalThis.pdfjsWorker; the engine then runs its worker on this thread.
  await import(pathToFileURL(worker.out).href);
  const pdfjs = await import(pathToFileURL(join(ui, "src/engine/generated/pdf.patched.mjs")).href);
  pdfjs.GlobalWorkerOptions.workerSrc = pathToFileURL(worker.out).href;
  const standardFontDataUrl = pathToFileURL(join(ui, "node_modules/pdfjs-dist/standard_fonts/")).href;
  const cMapUrl = pathToFileURL(join(ui, "node_modules/pdfjs-dist/cmaps/")).href;

  const dumped = {};
  for (const file of files) {
    const bytes = readFileSync(file);
    const times = [];
    let pages = 0;
    for (let r = 0; r < runs; r++) {
      const task = pdfjs.getDocument({
        data: new Uint8Array(bytes),
        korviaTextOnly: textOnly,
        isEvalSupported: false,
        // As in the program: the standard 14 fonts come from the system, their programs are not read.
        useSystemFonts: true,
        stopAtErrors: false,
        verbosity: 0,
        cMapUrl,
        cMapPacked: true,
        standardFontDataUrl,
      });
      const doc = await task.promise;
      pages = doc.numPages;
      const t0 = process.cpuUsage();
      const w0 = performance.now();
      const texts = [];
      for (let first = 0; first < pages; first += BATCH) {
        const indices = [];
        for (let k = first; k < Math.min(pages, first + BATCH); k++) indices.push(k);
        texts.push(...(await doc.korviaPageTexts(indices, true)));
      }
      const cpu = process.cpuUsage(t0);
      times.push({ cpu: (cpu.user + cpu.system) / 1000, wall: performance.now() - w0 });
      if (dump && r === 0) {
        dumped[basename(file)] = texts.map((answer) =>
          "error" in answer ? { error: answer.error } : { text: answer.text.text, runs: Array.from(answer.text.runs), others: answer.text.others },
        );
      }
      await task.destroy();
    }
    const cpus = times.map((t) => t.cpu).sort((a, b) => a - b);
    const median = cpus[Math.floor(cpus.length / 2)];
    console.log(
      `${basename(file)}: ${pages} pages, text CPU median ${median.toFixed(0)} ms (${(median / pages).toFixed(2)} ms/page)` +
        ` over ${runs} run(s): ${cpus.map((c) => c.toFixed(0)).join(" ")}`,
    );
  }
  if (dump) writeFileSync(dump, JSON.stringify(dumped));
} finally {
  if (worker.dir) rmSync(worker.dir, { recursive: true, force: true });
}
