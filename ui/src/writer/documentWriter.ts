// Builds a new, complete PDF file from a page list over the main file and the inserted files.
import { EncryptedPDFError, PDFContext, PDFNumber, PDFParser, PDFRef, PDFStreamWriter } from "pdf-lib";
import type { AnnotationRef, MarkupItem, SignatureItem } from "../markup/types";
import type { PageList, PageRef, SourcePageRef } from "../document/pageRef";
import { MAIN_SOURCE, normaliseRotation } from "../document/pageRef";
import { writePageAnnotations, type AnnotationContext } from "./annotations";
import type { WriterDeps } from "./deps";
import { EncryptedForEditError, MISSING_SOURCE, SUBSET_FAILED, WriterError } from "./errors";
import { FontEmbedder } from "./fonts";
import { pdfTimestamp } from "./format";
import { ImageStamps } from "./images";
import { arrayOf, name, numberOf } from "./objects";
import { blankPage, repeatPage, SourceCopier, type OutputPage } from "./pageCopy";
import { annotationRefs, collectPages, INHERITABLE, pagesRoot, type PageLeaf } from "./pageTree";
import { pruneRemovedPages } from "./prune";
import { removeUnreachable } from "./reachable";
import { signedFieldNames } from "./signedFields";

/** Objects parsed or written between pauses that let the window breathe. */
const OBJECTS_PER_TICK = 2000;

/**
 * Parses a whole file. Stream data stay views into `bytes` instead of copies, so a build holds the
 * file once; the caller keeps `bytes` unchanged for the build's lifetime.
 */
async function parse(bytes: Uint8Array): Promise<PDFContext> {
  const parser = PDFParser.forBytesWithOptions(bytes, OBJECTS_PER_TICK);
  const stream = (parser as unknown as { bytes: { slice(start: number, end: number): Uint8Array } }).bytes;
  stream.slice = (start, end) => bytes.subarray(start, end);
  const context = await parser.parseDocument();
  if (context.lookup(context.trailerInfo.Encrypt)) throw new EncryptedForEditError();
  return context;
}

interface QueuedPage {
  readonly page: OutputPage;
  readonly entry: PageRef;
  readonly refs: readonly AnnotationRef[];
}

/** One build over the parsed main file. */
export class DocumentWriter {
  private used = false;

  private constructor(private readonly context: PDFContext) {}

  /** Parses the main file; its information dictionary is left as it is. */
  static async open(bytes: Uint8Array): Promise<DocumentWriter> {
    try {
      return new DocumentWriter(await parse(bytes));
    } catch (err) {
      if (err instanceof EncryptedPDFError) throw new EncryptedForEditError();
      throw err;
    }
  }

  signedFields(): string[] {
    return signedFieldNames(this.context);
  }

  /** The new file's bytes. A writer builds once. */
  async build(pages: PageList, sources: ReadonlyMap<string, Uint8Array>, deps: WriterDeps): Promise<Uint8Array> {
    if (this.used) throw new Error("A document writer builds once");
    this.used = true;
    const { context } = this;
    const root = pagesRoot(context);
    const mainPages = collectPages(context);
    const mainRefs = mainPages.map((leaf) => annotationRefs(context, leaf.dict));
    const inserted = await this.copyInserted(pages, sources);

    const output: OutputPage[] = [];
    const queued: QueuedPage[] = [];
    const usedMain = new Set<number>();
    const insertedUses = new Map<string, number>();
    for (const entry of pages) {
      let page: OutputPage;
      let refs: readonly AnnotationRef[] = [];
      if (entry.kind === "blank") {
        page = blankPage(context, entry.width, entry.height);
      } else if (entry.source === MAIN_SOURCE) {
        const leaf = mainPages[entry.index];
        if (!leaf) throw new WriterError(`Page ${entry.index + 1} is not in the document.`);
        page = usedMain.has(entry.index) ? repeatPage(context, leaf.dict) : leaf;
        usedMain.add(entry.index);
        refs = mainRefs[entry.index];
      } else {
        const copy = inserted.get(`${entry.source}:${entry.index}`);
        if (!copy) throw new WriterError(MISSING_SOURCE);
        const key = `${entry.source}:${entry.index}`;
        const uses = insertedUses.get(key) ?? 0;
        insertedUses.set(key, uses + 1);
        page = uses === 0 ? copy.page : repeatPage(context, copy.page.dict);
        refs = copy.refs;
      }
      if (entry.rotation !== 0 || entry.kind === "blank") {
        const current = numberOf(context, page.dict.get(name("Rotate"))) ?? 0;
        page.dict.set(name("Rotate"), PDFNumber.of(normaliseRotation(current + entry.rotation)));
      }
      output.push(page);
      const markup = entry.markup;
      if (markup && (markup.items.length > 0 || markup.removed.length > 0)) queued.push({ page, entry, refs });
    }

    const ac = await this.prepareMarkup(queued, deps);
    for (const { page, entry, refs } of queued) writePageAnnotations(ac, page.ref, page.dict, entry.markup!, refs);
    await ac.fonts?.finish();

    root.dict.set(name("Kids"), context.obj(output.map((p) => p.ref)));
    root.dict.set(name("Count"), PDFNumber.of(output.length));
    for (const key of INHERITABLE) root.dict.delete(name(key));
    for (const page of output) page.dict.set(name("Parent"), root.ref);

    const outputRefs = new Set(output.map((p) => p.ref));
    const removed = new Set(mainPages.filter((leaf) => !outputRefs.has(leaf.ref)).map((leaf) => leaf.ref));
    if (removed.size > 0) pruneRemovedPages(context, removed, output.map((p) => p.dict), outputAnnotations(context, output));

    removeUnreachable(context);
    return PDFStreamWriter.forContext(context, OBJECTS_PER_TICK, true, 100).serializeToBuffer();
  }

  /** Copies the used pages of every inserted file, each file parsed once. */
  private async copyInserted(pages: PageList, sources: ReadonlyMap<string, Uint8Array>) {
    const copies = new Map<string, { page: OutputPage; refs: readonly AnnotationRef[] }>();
    const bySource = new Map<string, SourcePageRef[]>();
    for (const entry of pages) {
      if (entry.kind !== "source" || entry.source === MAIN_SOURCE) continue;
      bySource.set(entry.source, [...(bySource.get(entry.source) ?? []), entry]);
    }
    for (const [source, entries] of bySource) {
      const bytes = sources.get(source);
      if (!bytes) throw new WriterError(MISSING_SOURCE);
      const from = await parse(bytes);
      const nodes = new Set<PDFRef>();
      const leaves = collectPages(from, nodes);
      const indices = [...new Set(entries.map((e) => e.index))];
      const targets = new Map<PDFRef, PDFRef>();
      for (const index of indices) {
        if (!leaves[index]) throw new WriterError(MISSING_SOURCE);
        targets.set(leaves[index].ref, this.context.nextRef());
      }
      const tree = new Set<PDFRef>([...nodes, ...leaves.map((l: PageLeaf) => l.ref)]);
      const copier = new SourceCopier(from, this.context, targets, tree);
      for (const index of indices) {
        const leaf = leaves[index];
        const ref = targets.get(leaf.ref) as PDFRef;
        const dict = copier.copyPage(leaf.dict, ref);
        copies.set(`${source}:${index}`, { page: { ref, dict }, refs: annotationRefs(from, leaf.dict) });
      }
    }
    return copies;
  }

  /** The timestamp, fonts and pictures the queued pages' markup needs. */
  private async prepareMarkup(queued: readonly QueuedPage[], deps: WriterDeps): Promise<AnnotationContext> {
    const { context } = this;
    const timestamp = pdfTimestamp(deps.now?.() ?? new Date());
    const items: MarkupItem[] = queued.flatMap((q) => q.entry.markup?.items ?? []);
    // Locked typed signatures need their fonts too: their letters are drawn from the outlines.
    const fontIds = deps.markup.fontIds(items);
    let fonts: FontEmbedder | null = null;
    if (fontIds.length > 0) {
      if (!deps.text) throw new WriterError(SUBSET_FAILED);
      fonts = new FontEmbedder(context, await deps.text.loadFonts(fontIds), deps.subset);
    }
    const images = new ImageStamps(context);
    const pngs = items
      .filter((i): i is SignatureItem => i.kind === "signature" && i.art.type === "image")
      .flatMap((i) => deps.markup.renderParts(i).flatMap((p) => (p.type === "image" ? [p.png] : [])));
    await images.embed(pngs);
    return { context, timestamp, deps, fonts, images };
  }
}

function outputAnnotations(context: PDFContext, output: readonly OutputPage[]): Set<PDFRef> {
  const refs = new Set<PDFRef>();
  for (const page of output) {
    const annots = arrayOf(context, page.dict.get(name("Annots")));
    for (let i = 0; i < (annots?.size() ?? 0); i++) {
      const entry = annots!.get(i);
      if (entry instanceof PDFRef) refs.add(entry);
    }
  }
  return refs;
}

