// The engine reads files in chunks of this size, each range aligned to a chunk boundary.
export const RANGE_CHUNK_SIZE = 262144;

/** The file's last chunk, or null when the file is a single chunk. */
export function tailRange(size: number): { begin: number; end: number } | null {
  if (size <= RANGE_CHUNK_SIZE) return null;
  return { begin: Math.floor((size - 1) / RANGE_CHUNK_SIZE) * RANGE_CHUNK_SIZE, end: size };
}
