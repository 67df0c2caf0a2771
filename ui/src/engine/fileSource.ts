// FileSource makers: files reached through the host, files the web view hands over itself, and
// bytes already in memory.
import { markOnce } from "../state/launchMarks";
import { fillFromHandle, ReadBuffer, type ReadInto } from "./handleReads";
import type { FileSource } from "./types";

/** Bytes hashed for a content key. */
export const KEY_PREFIX_BYTES = 1048576;
/** The host answers at most this many bytes per read_file_range call. */
const HOST_READ_LIMIT = 67108864;

/** A file as the host describes it; the host computes the content key. */
export interface HostFileDescription {
  readonly name: string;
  readonly size: number;
  readonly key: string;
  readonly path: string;
}

/** The host's file commands a host file source reads through. */
export interface HostFiles {
  statFile(path: string): Promise<HostFileDescription>;
  readFileRange(path: string, offset: number, length: number): Promise<Uint8Array>;
  /**
   * The fast path, when the page has the web process extension: the host hands the file's
   * descriptor to the page and answers its handle (null when the page cannot take it).
   */
  openFileHandle?(path: string): Promise<number | null>;
  closeFileHandle?(handle: number): Promise<void>;
  readInto?: ReadInto;
}

function hex(bytes: ArrayBuffer): string {
  return Array.from(new Uint8Array(bytes), (b) => b.toString(16).padStart(2, "0")).join("");
}

/** The content key of a file: SHA-256 of its first MiB in lowercase hex, "-", its size. */
export async function contentKey(prefix: Uint8Array, size: number): Promise<string> {
  const head = prefix.subarray(0, KEY_PREFIX_BYTES);
  const digest = await crypto.subtle.digest("SHA-256", head as Uint8Array<ArrayBuffer>);
  return `${hex(digest)}-${size}`;
}

function checkRange(start: number, end: number, size: number): void {
  if (!Number.isInteger(start) || !Number.isInteger(end) || start < 0 || end < start) {
    throw new RangeError(`Invalid byte range ${start}-${end}.`);
  }
  if (end > size) throw new RangeError(`Byte range ${start}-${end} lies beyond the end of the file (${size}).`);
}

export interface HostFileOptions {
  /**
   * Asks for the file's handle beside its description instead of on the first read: a round trip
   * sooner, for a file that is read at once (a tab's document).
   */
  readonly handleAtOnce?: boolean;
}

/** A file the user opened through the host; the host computes its description and key. */
export async function hostFileSource(path: string, host: HostFiles, options: HostFileOptions = {}): Promise<FileSource> {
  const early = options.handleAtOnce ? new HandleHolder(path, host) : null;
  void early?.reader();
  let d: HostFileDescription;
  try {
    d = await host.statFile(path);
  } catch (err) {
    early?.release();
    throw err;
  }
  let kept: Uint8Array | null = null;
  const handles = early ?? new HandleHolder(d.path, host);
  const buffer = new ReadBuffer();

  async function readThroughChannel(out: Uint8Array, start: number, from: number): Promise<number> {
    let filled = from;
    while (filled < out.length) {
      const length = Math.min(out.length - filled, HOST_READ_LIMIT);
      const chunk = await host.readFileRange(d.path, start + filled, length);
      if (chunk.length === 0) break;
      out.set(chunk.subarray(0, length), filled);
      filled += Math.min(chunk.length, length);
    }
    return filled;
  }

  return {
    name: d.name,
    size: d.size,
    key: d.key,
    path: d.path,
    keepInMemory(bytes) {
      kept = bytes;
      handles.release();
    },
    release() {
      handles.release();
    },
    async readRange(start, end, into) {
      if (kept) {
        checkRange(start, end, kept.length);
        return kept.slice(start, end);
      }
      checkRange(start, end, d.size);
      const out = into?.length === end - start ? into : new Uint8Array(end - start);
      let filled = 0;
      const read = await handles.reader();
      if (read) {
        try {
          filled = fillFromHandle(read.readInto, read.handle, start, out, buffer);
        } catch (err) {
          // The handle went away under us (released, or a new web process): the channel reads on.
          console.warn("[file] reading through the file handle failed; using the channel", err);
          handles.forget(read.handle);
        }
      }
      if (filled < out.length) filled = await readThroughChannel(out, start, filled);
      return filled === out.length ? out : out.slice(0, filled);
    },
  };
}

interface HandleReader {
  readonly handle: number;
  readonly readInto: ReadInto;
}

/**
 * The file's handle in the page, asked for on the first read and given back on release; a read
 * after a release asks again. Without the fast path, or when the host declines, reads go through
 * the channel.
 */
class HandleHolder {
  #pending: Promise<HandleReader | null> | null = null;
  #broken = false;

  constructor(
    private readonly path: string,
    private readonly host: HostFiles,
  ) {}

  reader(): Promise<HandleReader | null> {
    const { openFileHandle, readInto } = this.host;
    if (this.#broken || !openFileHandle || !readInto) return Promise.resolve(null);
    this.#pending ??= openFileHandle(this.path).then(
      (handle) => {
        if (handle === null) return null;
        markOnce("handle-ready");
        return { handle, readInto };
      },
      (err: unknown) => {
        console.warn("[file] no file handle; using the channel", err);
        return null;
      },
    );
    return this.#pending;
  }

  /** Stops using `handle` after a failed read and gives it back. */
  forget(handle: number): void {
    this.#broken = true;
    this.#pending = null;
    this.#close(handle);
  }

  release(): void {
    const pending = this.#pending;
    this.#pending = null;
    void pending?.then((read) => {
      if (read) this.#close(read.handle);
    });
  }

  #close(handle: number): void {
    this.host.closeFileHandle?.(handle).catch((err: unknown) => {
      console.warn("[file] closing a file handle failed", err);
    });
  }
}

/** A file object from the web view's own picker or a drop, when the UI runs without the host. */
export async function browserFileSource(file: Blob & { readonly name?: string }): Promise<FileSource> {
  const head = new Uint8Array(await file.slice(0, KEY_PREFIX_BYTES).arrayBuffer());
  const key = await contentKey(head, file.size);
  return {
    name: file.name ?? "",
    size: file.size,
    key,
    async readRange(start, end) {
      checkRange(start, end, file.size);
      return new Uint8Array(await file.slice(start, end).arrayBuffer());
    },
  };
}

/** A source over bytes already in memory (a saved file's bytes, a generated document). */
export async function memoryFileSource(bytes: Uint8Array, name: string, path?: string): Promise<FileSource> {
  const key = await contentKey(bytes, bytes.length);
  return {
    name,
    size: bytes.length,
    key,
    ...(path === undefined ? {} : { path }),
    async readRange(start, end) {
      checkRange(start, end, bytes.length);
      return bytes.slice(start, end);
    },
  };
}
