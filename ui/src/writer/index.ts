// The PDF writer: a new, complete file from a document's page list.
import type { PageList } from "../document/pageRef";
import type { FileSource } from "../engine/types";
import type { WriterDeps } from "./deps";
import { DocumentWriter } from "./documentWriter";
import { readInsertedSources, readWholeSource, type SourceLookup } from "./sources";

export { DocumentWriter } from "./documentWriter";
export type { BoxFrame, LoadedFont, MarkupGeometry, PlacedGlyph, RenderPart, Subsetter, WriterDeps, WriterText } from "./deps";
export { EncryptedForEditError, MISSING_SOURCE, SUBSET_FAILED, UNSUPPORTED_PAGE_TREE, WriterError } from "./errors";
export { createSubsetter } from "./subset";
export { READ_CHUNK, readInsertedSources, readWholeSource, type SourceLookup } from "./sources";

/** What building a document's bytes needs of an open document. */
export interface WritableDocument extends SourceLookup {
  readonly dirty: boolean;
  readonly pages: PageList;
  readonly main: { readonly source: FileSource };
}

/**
 * The bytes of a document as it stands: the main file unchanged when there is nothing unsaved,
 * otherwise a new file built from the current page list.
 */
export async function bytesForPrinting(doc: WritableDocument, deps: WriterDeps): Promise<Uint8Array> {
  const main = await readWholeSource(doc.main.source);
  if (!doc.dirty) return main;
  return buildPdf(main, doc.pages, doc, deps);
}

/** Opens `main` and builds the pages, reading the inserted files they use from `doc`. */
export async function buildPdf(main: Uint8Array, pages: PageList, doc: SourceLookup, deps: WriterDeps): Promise<Uint8Array> {
  const writer = await DocumentWriter.open(main);
  return writer.build(pages, await readInsertedSources(doc, pages), deps);
}
