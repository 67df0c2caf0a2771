// Reads through the web process extension's `readInto`: the file's descriptor is held in the web
// process, and each call reads straight into a Uint8Array of ours, a few MiB at most.

/** `readInto(handle, offset, target)`: bytes read into target from its start; 0 at the end. */
export type ReadInto = (handle: number, offset: number, target: Uint8Array) => number;

/** The extension's function when the page has it. */
export function pageReadInto(): ReadInto | undefined {
  const candidate: unknown = (globalThis as { readInto?: unknown }).readInto;
  return typeof candidate === "function" ? (candidate as ReadInto) : undefined;
}

/** Each call blocks the page; between pieces this large, input and painting get a turn. */
export const PIECE_BYTES = 4194304;

/** Lets queued tasks run: a message round trip is not throttled the way timers are. */
function nextTask(): Promise<void> {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(null);
  });
}

/**
 * An array readInto writes into. JavaScriptCore pins the memory a native function writes to, and
 * a pinned buffer can no longer be transferred to the engine's worker, so reads land here and are
 * copied out into arrays of the caller's. One per source, reused for every read.
 */
export class ReadBuffer {
  #bytes: Uint8Array | null = null;

  /** At least `length` bytes (up to PIECE_BYTES), kept for later reads. */
  take(length: number): Uint8Array {
    const wanted = Math.min(Math.max(length, 1), PIECE_BYTES);
    if (!this.#bytes || this.#bytes.length < wanted) this.#bytes = new Uint8Array(wanted);
    return this.#bytes;
  }
}

/**
 * Fills `target` with the file's bytes from `offset`; answers the count filled, less than the
 * target's length only when the file ends first. Throws what readInto throws. Each piece is read
 * and copied in one step, so reads sharing `buffer` never interleave.
 */
export async function fillFromHandle(
  readInto: ReadInto,
  handle: number,
  offset: number,
  target: Uint8Array,
  buffer: ReadBuffer,
): Promise<number> {
  let filled = 0;
  while (filled < target.length) {
    if (filled > 0) await nextTask();
    const want = Math.min(target.length - filled, PIECE_BYTES);
    const scratch = buffer.take(want);
    const got = readInto(handle, offset + filled, want === scratch.length ? scratch : scratch.subarray(0, want));
    if (got === 0) break;
    target.set(scratch.subarray(0, got), filled);
    filled += got;
  }
  return filled;
}
