// The engine reads files in chunks of this size, each range aligned to a chunk boundary.
export const RANGE_CHUNK_SIZE = 262144;

/**
 * What opening reads before the engine asks for anything: the start of the file, where most
 * producers put the catalog, the page tree and page 1, and, when the file is longer, its last chunk,
 * where the cross-reference table and trailer sit. A whole number of chunks, so the engine counts
 * every chunk of it as loaded.
 */
export const FIRST_RANGE_BYTES = 4 * RANGE_CHUNK_SIZE;

export interface ByteRange {
  readonly begin: number;
  readonly end: number;
}

/** The ranges opening reads: the first, and the last chunk when the first leaves it out. */
export function openingRanges(size: number): { readonly first: ByteRange; readonly tail: ByteRange | null } {
  const first = { begin: 0, end: Math.min(size, FIRST_RANGE_BYTES) };
  if (size <= FIRST_RANGE_BYTES) return { first, tail: null };
  return { first, tail: { begin: Math.floor((size - 1) / RANGE_CHUNK_SIZE) * RANGE_CHUNK_SIZE, end: size } };
}
