// Feeds the engine a FileSource by byte ranges: the first MiB and the last 256 KiB up front (the
// header, the catalog and usually page 1, and the cross-reference table and trailer every open
// reads next), the rest on request.
import { pdfjs } from "./pdfjs";
import { openingRanges } from "./chunks";
import { RangeBufferPool } from "./rangeBuffers";
import type { FileSource } from "./types";

export { RANGE_CHUNK_SIZE } from "./chunks";

interface FailableTransport {
  /** Added by our engine patch: rejects the reader waiting for the range that begins at `begin`. */
  korviaFailRange?: (begin: number, reason: Error) => void;
}

function asError(err: unknown): Error {
  return err instanceof Error ? err : new Error(String(err));
}

async function readExactly(source: FileSource, begin: number, end: number, into?: Uint8Array): Promise<Uint8Array> {
  const bytes = await source.readRange(begin, end, into);
  if (bytes.length !== end - begin) {
    throw new Error(`The file changed while it was being read (${bytes.length} of ${end - begin} bytes at ${begin}).`);
  }
  return bytes;
}

export class FileRangeTransport extends pdfjs.PDFDataRangeTransport {
  readonly #source: FileSource;
  readonly #buffers: RangeBufferPool;
  #aborted = false;
  /** Read by our engine patch: sent to the worker with the open request. */
  readonly korviaTail: { begin: number; bytes: Uint8Array } | null;

  private constructor(source: FileSource, initial: Uint8Array, tail: { begin: number; bytes: Uint8Array } | null) {
    super(source.size, initial);
    this.#source = source;
    this.#buffers = new RangeBufferPool(source.size);
    this.#buffers.loaded(0, initial.length);
    this.korviaTail = tail;
    if (tail) this.#buffers.loaded(tail.begin, tail.begin + tail.bytes.length);
  }

  /** Reads the first range (the whole file when smaller) and the last, and builds the transport. */
  static async create(source: FileSource): Promise<FileRangeTransport> {
    try {
      const { first, tail } = openingRanges(source.size);
      const [initial, tailBytes] = await Promise.all([
        readExactly(source, first.begin, first.end),
        tail ? readExactly(source, tail.begin, tail.end) : Promise.resolve(null),
      ]);
      return new FileRangeTransport(source, initial, tail && tailBytes ? { begin: tail.begin, bytes: tailBytes } : null);
    } catch (err) {
      source.release?.();
      throw err;
    }
  }

  get aborted(): boolean {
    return this.#aborted;
  }

  /**
   * Called by our engine patch when the worker asks for a range directly: the range's bytes in a
   * buffer of their own, which goes to the worker.
   */
  async korviaReadRange(begin: number, end: number): Promise<Uint8Array> {
    if (this.#aborted) throw new Error("The document was closed.");
    let bytes: Uint8Array;
    try {
      bytes = await readExactly(this.#source, begin, end, this.#buffers.take(end - begin));
    } catch (err) {
      if (!this.#aborted) console.error("[pdf] range read failed", err);
      throw err;
    }
    if (this.#aborted) throw new Error("The document was closed.");
    this.#buffers.loaded(begin, end);
    return bytes;
  }

  override requestDataRange(begin: number, end: number): void {
    this.korviaReadRange(begin, end).then(
      (bytes) => this.onDataRange(begin, bytes),
      (err: unknown) => {
        if (!this.#aborted) (this as FailableTransport).korviaFailRange?.(begin, asError(err));
      },
    );
  }

  /** Called by our engine patch with a range's buffer the worker is done with. */
  korviaReuseBuffer(buffer: ArrayBuffer): void {
    if (!this.#aborted) this.#buffers.give(buffer);
  }

  /** The document is closing: nothing reads from the source through this transport again. */
  override abort(): void {
    if (this.#aborted) return;
    this.#aborted = true;
    this.#buffers.retire();
    this.#source.release?.();
  }
}
