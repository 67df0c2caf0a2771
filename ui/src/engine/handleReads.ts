// Reads through the web process extension's `readInto`: the file's descriptor is held in the web
// process, and each call reads straight into a Uint8Array of ours, a few MiB at most.

/** `readInto(handle, offset, target)`: bytes read into target from its start; 0 at the end. */
export type ReadInto = (handle: number, offset: number, target: Uint8Array) => number;

/** The extension's function when the page has it. */
export function pageReadInto(): ReadInto | undefined {
  const candidate: unknown = (globalThis as { readInto?: unknown }).readInto;
  return typeof candidate === "function" ? (candidate as ReadInto) : undefined;
}

/**
 * The most one call reads (the extension's bound too). Calls block the page while they read; the
 * engine asks for 256 KiB ranges, so a cold read stalls it briefly. Pieces of a larger range follow
 * one another without a task turn between them: on this WebKit a turn cost far more than a warm
 * piece takes (the transport's 16 MiB reads fell from near raw speed to 60 MB/s).
 */
export const PIECE_BYTES = 4194304;

/**
 * An array readInto writes into. JavaScriptCore pins the memory a native function writes to, and
 * a pinned buffer can no longer be transferred to the engine's worker, so reads land here and are
 * copied out into arrays of the caller's. One per source, reused for every read.
 */
export class ReadBuffer {
  #bytes = new Uint8Array(0);
  #view = this.#bytes;

  /**
   * Exactly `length` bytes (1 to PIECE_BYTES) of the kept memory, which grows to the longest asked
   * for. A run of reads of one length gets the same array each time: the extension then reuses
   * its wrapper of the array instead of making one per call, and no view is allocated per read.
   */
  take(length: number): Uint8Array {
    const wanted = Math.min(Math.max(length, 1), PIECE_BYTES);
    if (this.#bytes.length < wanted) this.#bytes = new Uint8Array(wanted);
    // After growing, the old view is shorter than `wanted`, so it is never handed out again.
    if (this.#view.length !== wanted) this.#view = this.#bytes.subarray(0, wanted);
    return this.#view;
  }
}

/**
 * Fills `target` with the file's bytes from `offset`; answers the count filled, less than the
 * target's length only when the file ends first. Throws what readInto throws. Each piece is read
 * and copied in one step, so reads sharing `buffer` never interleave.
 */
export function fillFromHandle(
  readInto: ReadInto,
  handle: number,
  offset: number,
  target: Uint8Array,
  buffer: ReadBuffer,
): number {
  let filled = 0;
  while (filled < target.length) {
    const scratch = buffer.take(target.length - filled);
    const got = readInto(handle, offset + filled, scratch);
    if (got === 0) break;
    target.set(got === scratch.length ? scratch : scratch.subarray(0, got), filled);
    filled += got;
  }
  return filled;
}
