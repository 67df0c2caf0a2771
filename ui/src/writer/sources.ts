// Whole files for a build: the main file and the inserted files the written pages use.
import type { PageList } from "../document/pageRef";
import { MAIN_SOURCE } from "../document/pageRef";
import type { FileSource } from "../engine/types";
import { MISSING_SOURCE, WriterError } from "./errors";

export const READ_CHUNK = 16_777_216;

/** All bytes of a source, read in 16 MiB chunks into one buffer. */
export async function readWholeSource(source: FileSource): Promise<Uint8Array> {
  const bytes = new Uint8Array(source.size);
  let at = 0;
  while (at < source.size) {
    const chunk = await source.readRange(at, Math.min(source.size, at + READ_CHUNK));
    if (chunk.length === 0) throw new Error(`\u201C${source.name}\u201D could not be read.`);
    const take = Math.min(chunk.length, source.size - at);
    bytes.set(take === chunk.length ? chunk : chunk.subarray(0, take), at);
    at += take;
  }
  return bytes;
}

/** What reading inserted files needs of a document. */
export interface SourceLookup {
  /** The file of an inserted source; throws when it is gone. */
  getSource(id: string): { readonly source: FileSource };
}

/** The bytes of every inserted file the pages use; a missing one fails the build. */
export async function readInsertedSources(doc: SourceLookup, pages: PageList): Promise<Map<string, Uint8Array>> {
  const ids = new Set<string>();
  for (const entry of pages) if (entry.kind === "source" && entry.source !== MAIN_SOURCE) ids.add(entry.source);
  const bytes = new Map<string, Uint8Array>();
  for (const id of ids) {
    let source: FileSource;
    try {
      source = doc.getSource(id).source;
    } catch {
      throw new WriterError(MISSING_SOURCE);
    }
    bytes.set(id, await readWholeSource(source));
  }
  return bytes;
}
