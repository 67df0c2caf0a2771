// Exposes the document engine to browser tests, which drive it through page.evaluate.
import { EditableDocument } from "../../../src/document/editableDocument";
import * as engine from "../../../src/engine";
import { fromWire } from "../../../src/engine/pageTextWire";
import {
  pdfjs,
  leaseTextHelperWorker,
  type OpenParameters,
  type PageTextsAnswer,
  type PageTextsDocument,
} from "../../../src/engine/pdfjs";
import { extractText } from "../../../src/engine/textExtraction";
import { FileRangeTransport, RANGE_CHUNK_SIZE } from "../../../src/engine/rangeTransport";
import type { FileSource } from "../../../src/engine";

async function fixture(name: string): Promise<Uint8Array> {
  const response = await fetch(`/tests/fixtures/${name}`);
  if (!response.ok) throw new Error(`No fixture ${name}`);
  return new Uint8Array(await response.arrayBuffer());
}

/**
 * A source over bytes that records every range read and can be told to fail some of them. Reads
 * answer after a timer, as a file's would, unless `answerAtOnce` is set.
 */
function recordingSource(
  bytes: Uint8Array,
  fail: (start: number, end: number) => boolean = () => false,
  { answerAtOnce = false }: { answerAtOnce?: boolean } = {},
): FileSource & { reads: [number, number][] } {
  const reads: [number, number][] = [];
  return {
    name: "test.pdf",
    size: bytes.length,
    key: "test",
    reads,
    async readRange(start, end) {
      reads.push([start, end]);
      if (!answerAtOnce) await new Promise((r) => setTimeout(r, 0));
      if (fail(start, end)) throw new Error(`Read failed at ${start}`);
      return bytes.slice(start, end);
    },
  };
}

async function openFixture(name: string, password?: string, options: engine.DocumentEngineOptions = {}) {
  const e = engine.createDocumentEngine(options);
  await e.open(recordingSource(await fixture(name)), password === undefined ? {} : { password });
  return e;
}

/**
 * A fixture opened with the engine through a source that records every range read (and the length
 * of the buffer it was given to fill, if any); `whole` settles once the reads cover the file.
 */
async function openRecorded(name: string, key: string) {
  const bytes = await fixture(name);
  const reads: { start: number; end: number; into: number | null }[] = [];
  const covered = (): number => {
    let at = 0;
    for (const r of [...reads].sort((a, b) => a.start - b.start)) if (r.start <= at) at = Math.max(at, r.end);
    return at;
  };
  let wholeRead: () => void = () => {};
  const whole = new Promise<void>((resolve) => (wholeRead = resolve));
  const e = engine.createDocumentEngine();
  await e.open({
    name,
    size: bytes.length,
    key,
    // Fills the buffer it is given, as the host's file source does.
    async readRange(start, end, into) {
      reads.push({ start, end, into: into ? into.length : null });
      if (covered() === bytes.length) wholeRead();
      const out = into ?? new Uint8Array(end - start);
      out.set(bytes.subarray(start, end));
      return out;
    },
  });
  return { engine: e, reads, size: bytes.length, whole };
}

/**
 * Opens a fixture through the range transport, as a tab does, with a source that fills the range
 * buffers it is handed (as the host's file source does), lets the worker fetch every range, and
 * answers where the worker's copy of the file first differs from the file (-1 when nowhere) and how
 * many reads filled a buffer handed back.
 */
async function engineCopyOf(name: string) {
  const bytes = await fixture(name);
  let refilled = 0;
  const transport = await FileRangeTransport.create({
    name,
    size: bytes.length,
    key: `copy-${name}`,
    async readRange(start, end, into) {
      if (into) refilled += 1;
      const out = into ?? new Uint8Array(end - start);
      out.set(bytes.subarray(start, end));
      return out;
    },
  });
  const lease = leaseTextHelperWorker();
  const task = pdfjs.getDocument({
    range: transport,
    rangeChunkSize: RANGE_CHUNK_SIZE,
    disableStream: true,
    disableAutoFetch: false,
    worker: lease.worker,
  });
  try {
    const doc = await task.promise;
    const copy = await doc.getData();
    let differs = copy.length === bytes.length ? -1 : Math.min(copy.length, bytes.length);
    for (let i = 0; differs < 0 && i < bytes.length; i++) if (copy[i] !== bytes[i]) differs = i;
    return { differs, refilled, size: bytes.length };
  } finally {
    await task.destroy();
    lease.release();
  }
}

/** A fixture opened with the engine and wrapped in the document model (which searches it). */
async function openDocumentFixture(name: string) {
  const bytes = await fixture(name);
  const source = recordingSource(bytes);
  const e = engine.createDocumentEngine();
  await e.open(source);
  return new EditableDocument({ engine: e, source });
}

function errorOf(err: unknown) {
  const e = err as { name?: string; message?: string; incorrect?: boolean };
  return { name: e?.name, message: e?.message, incorrect: e?.incorrect };
}

/** Counts pixels of the canvas by colour class, for checks of what was drawn. */
function pixelStats(canvas: HTMLCanvasElement, rect?: [number, number, number, number]) {
  const ctx = canvas.getContext("2d")!;
  const [x, y, w, h] = rect ?? [0, 0, canvas.width, canvas.height];
  const data = ctx.getImageData(x, y, w, h).data;
  let white = 0;
  let other = 0;
  for (let i = 0; i < data.length; i += 4) {
    if (data[i] > 245 && data[i + 1] > 245 && data[i + 2] > 245) white++;
    else other++;
  }
  return { white, other };
}

/** The texts of a document's pages straight from the engine, opened for drawing or for its text only. */
async function engineTexts(bytes: Uint8Array, textOnly: boolean, pageIndices: readonly number[]) {
  const lease = leaseTextHelperWorker();
  const params: OpenParameters = { data: bytes.slice(), korviaTextOnly: textOnly, worker: lease.worker };
  const task = pdfjs.getDocument(params);
  const doc = (await task.promise) as unknown as PageTextsDocument;
  try {
    const answers = await doc.korviaPageTexts(pageIndices);
    return answers.map((a) => {
      if ("error" in a) return a.error;
      return "items" in a ? a.items.map((i) => ("str" in i ? i.str : "")).join("") : a.text.text;
    });
  } finally {
    await task.destroy();
    lease.release();
  }
}

/**
 * Every page's text of a document twice: built in the worker (as the text pass asks for it) and
 * built here from the items the worker sends when not asked to build. `sentBuilt` counts the pages
 * the worker answered with a built text.
 */
async function builtAndItemTexts(bytes: Uint8Array) {
  const lease = leaseTextHelperWorker();
  const task = pdfjs.getDocument({ data: bytes.slice(), korviaTextOnly: true, worker: lease.worker } as OpenParameters);
  const doc = (await task.promise) as unknown as PageTextsDocument & { numPages: number };
  try {
    const indices = Array.from({ length: doc.numPages }, (_, k) => k);
    const [built, items] = await Promise.all([doc.korviaPageTexts(indices, true), doc.korviaPageTexts(indices)]);
    const pageText = (answer: PageTextsAnswer) => {
      if ("error" in answer) return answer.error;
      return "text" in answer ? fromWire(answer.text) : extractText(answer.items).pageText;
    };
    return {
      built: built.map(pageText),
      fromItems: items.map(pageText),
      sentBuilt: built.filter((answer) => "text" in answer).length,
    };
  } finally {
    await task.destroy();
    lease.release();
  }
}

/** Sends the batches of page indices to one opening at once; answers the order they came back in. */
async function pageTextsAnswerOrder(bytes: Uint8Array, batches: readonly (readonly number[])[]) {
  const lease = leaseTextHelperWorker();
  const task = pdfjs.getDocument({ data: bytes.slice(), korviaTextOnly: true, worker: lease.worker } as OpenParameters);
  const doc = (await task.promise) as unknown as PageTextsDocument;
  try {
    const order: number[] = [];
    await Promise.all(batches.map((batch, k) => doc.korviaPageTexts(batch).then(() => order.push(k))));
    return order;
  } finally {
    await task.destroy();
    lease.release();
  }
}

const api = {
  ...engine,
  fixture,
  recordingSource,
  openFixture,
  openRecorded,
  engineCopyOf,
  openDocumentFixture,
  errorOf,
  pixelStats,
  FileRangeTransport,
  leaseTextHelperWorker,
  engineTexts,
  pageTextsAnswerOrder,
  builtAndItemTexts,
};
export type KorviaHarness = typeof api;
(window as unknown as { korvia: typeof api }).korvia = api;
document.body.dataset.ready = "true";
