// The PDF engine's main-thread bundle (patched by tools/patch-engine.mjs) and its one shared worker.
import type * as PdfjsApi from "pdfjs-dist";
import type { DocumentInitParameters } from "pdfjs-dist/types/src/display/api";
import type { WirePageText } from "./pageTextWire";
import type { RawItem } from "./textItems";
import { newEngineWorker, takeEarlyEngineWorker } from "./workerStart";
// @ts-ignore -- build output of tools/patch-engine.mjs, typed through pdfjs-dist's declarations
import * as patchedBundle from "./generated/pdf.patched.mjs";

export const pdfjs = patchedBundle as unknown as typeof PdfjsApi;
export type {
  PDFDocumentLoadingTask,
  PDFDocumentProxy,
  PDFPageProxy,
  PDFWorker,
  RenderTask as EngineRenderTask,
} from "pdfjs-dist";

/**
 * Opening parameters with our engine patch's option: `korviaTextOnly` marks an opening that is only
 * read for its text, so its fonts are not prepared for drawing.
 */
export type OpenParameters = DocumentInitParameters & { readonly korviaTextOnly?: boolean };

/** One page's answer to PageTextsDocument.korviaPageTexts. */
export type PageTextsAnswer =
  | { readonly items: RawItem[] }
  | { readonly text: WirePageText }
  | { readonly error: string };

/**
 * Our engine patch: the text items of several pages (0-based indices) in one message; `built` asks
 * for each page's text built in the worker instead, where the worker can build it.
 */
export interface PageTextsDocument {
  korviaPageTexts(pageIndices: readonly number[], built?: boolean): Promise<PageTextsAnswer[]>;
}

let shared: PdfjsApi.PDFWorker | null = null;

function startWorker(port: Worker = newEngineWorker()): PdfjsApi.PDFWorker {
  return new pdfjs.PDFWorker({ port: port as never, verbosity: pdfjs.VerbosityLevel.ERRORS });
}

/**
 * The worker all documents share for pages, the one started early when there is one; made again
 * when the previous one was destroyed.
 */
export function sharedWorker(): PdfjsApi.PDFWorker {
  if (!shared || shared.destroyed) shared = startWorker(takeEarlyEngineWorker() ?? undefined);
  return shared;
}

/** A hold on a worker; the worker ends once nothing holds it. */
export interface WorkerLease {
  readonly worker: PdfjsApi.PDFWorker;
  /** Gives the hold back; later calls do nothing. */
  release(): void;
}

let textHelper: PdfjsApi.PDFWorker | null = null;
let textHelperHolds = 0;

/**
 * A second worker, where documents read part of their text while the first one draws or reads.
 * It lives only while someone holds it: its heap and its own copy of each file it read go with it.
 */
export function leaseTextHelperWorker(): WorkerLease {
  if (!textHelper || textHelper.destroyed) {
    textHelper = startWorker();
    textHelperHolds = 0;
  }
  const worker = textHelper;
  textHelperHolds += 1;
  let held = true;
  return {
    worker,
    release() {
      if (!held) return;
      held = false;
      if (textHelper !== worker) return;
      textHelperHolds -= 1;
      if (textHelperHolds > 0) return;
      textHelper = null;
      worker.destroy();
    },
  };
}

/** Where the engine's character maps, standard fonts, colour profiles and decoders are served. */
export function resourceUrl(folder: "cmaps" | "standard_fonts" | "iccs" | "wasm"): string {
  return new URL(`${import.meta.env.BASE_URL}engine/${folder}/`, location.href).href;
}
