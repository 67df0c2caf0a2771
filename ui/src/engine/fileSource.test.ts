import { describe, expect, it, vi } from "vitest";
import { hostFileSource, type HostFiles } from "./fileSource";
import { PIECE_BYTES } from "./handleReads";

const MiB = 1048576;

/** A file of `size` bytes whose byte i is i mod 251, as the host and the extension would serve it. */
function fakeHost(size: number, options: { handles?: "none" | "declined" | "refused" } = {}) {
  const file = new Uint8Array(size);
  for (let i = 0; i < size; i++) file[i] = i % 251;
  const open = new Set<number>();
  let next = 1;
  const pieces: number[] = [];
  const targets: Uint8Array[] = [];
  // JavaScriptCore pins what a native function writes into: such a buffer cannot go to a worker.
  const pinned = new Set<ArrayBufferLike>();
  const host = {
    statFile: vi.fn(async (path: string) => ({ path, name: "a.pdf", size, key: "k" })),
    readFileRange: vi.fn(async (_path: string, offset: number, length: number) =>
      file.slice(offset, Math.min(size, offset + length)),
    ),
    openFileHandle: vi.fn(async () => {
      if (options.handles === "refused") throw new Error("File was not opened by the user.");
      if (options.handles === "declined") return null;
      open.add(next);
      return next++;
    }),
    closeFileHandle: vi.fn(async (handle: number) => {
      if (!open.delete(handle)) throw new Error("Unknown file handle.");
    }),
    // Like the extension: at most 4 MiB a call, an error for a handle it does not hold.
    readInto: vi.fn((handle: number, offset: number, target: Uint8Array) => {
      if (!open.has(handle)) throw new Error("readInto: unknown file handle");
      const count = Math.max(0, Math.min(target.length, 4 * MiB, size - offset));
      target.set(file.subarray(offset, offset + count));
      pinned.add(target.buffer);
      pieces.push(target.length);
      targets.push(target);
      return count;
    }),
  };
  const withoutExtension: HostFiles = { statFile: host.statFile, readFileRange: host.readFileRange };
  return { file, host, open, pieces, targets, pinned, hostFiles: options.handles === "none" ? withoutExtension : host };
}

/** Byte equality without the matcher's element-by-element walk, which takes minutes on MiBs. */
function sameBytes(a: Uint8Array, b: Uint8Array): boolean {
  return Buffer.from(a.buffer, a.byteOffset, a.length).equals(Buffer.from(b.buffer, b.byteOffset, b.length));
}

/** The launch mark a file's handle sets when it comes (see launchMarks). */
const handleMarks = () => performance.getEntriesByName("korvia-handle-ready", "mark").length;

async function settle(): Promise<void> {
  await new Promise((resolve) => setTimeout(resolve, 0));
}

describe("hostFileSource with file handles", () => {
  it("reads through the handle in pieces of at most 4 MiB into one buffer, with one handle for every read", async () => {
    const { file, host, pieces, pinned, hostFiles } = fakeHost(9 * MiB + 5);
    performance.clearMarks("korvia-handle-ready");
    const source = await hostFileSource("/d/a.pdf", hostFiles);

    const small = await source.readRange(100, 300);
    expect(small).toEqual(file.slice(100, 300));
    const whole = await source.readRange(0, 9 * MiB + 5);
    // What the engine gets must be free to go to its worker.
    expect(pinned.has(small.buffer) || pinned.has(whole.buffer)).toBe(false);
    // Reads land in one buffer, grown once from the first read's size to 4 MiB.
    expect(pinned.size).toBe(2);
    expect(whole.length).toBe(9 * MiB + 5);
    expect(whole[9 * MiB + 4]).toBe((9 * MiB + 4) % 251);
    expect(sameBytes(whole, file)).toBe(true);

    expect(host.openFileHandle).toHaveBeenCalledTimes(1);
    expect(host.readFileRange).not.toHaveBeenCalled();
    // 200 bytes, then 9 MiB + 5 as 4 MiB, 4 MiB and 1 MiB + 5.
    expect(pieces).toEqual([200, PIECE_BYTES, PIECE_BYTES, MiB + 5]);
    expect(handleMarks()).toBe(1);
  });

  it("hands readInto the same array for every read of one length, with each range's own bytes", async () => {
    const size = 3 * MiB + 1000;
    const { file, targets, hostFiles } = fakeHost(size);
    const source = await hostFileSource("/d/a.pdf", hostFiles);
    // As the engine reads: the first MiB and the tail, then 256 KiB ranges, one range of another
    // length between them.
    const ranges: [number, number][] = [
      [0, MiB],
      [3 * MiB, size],
      [MiB, MiB + 262144],
      [MiB + 262144, MiB + 524288],
      [2 * MiB, 2 * MiB + 5000],
      [2 * MiB + 262144, 2 * MiB + 524288],
      [2 * MiB + 524288, 2 * MiB + 786432],
    ];
    for (const [begin, end] of ranges) {
      const into = new Uint8Array(end - begin);
      expect(sameBytes(await source.readRange(begin, end, into), file.subarray(begin, end))).toBe(true);
    }
    expect(targets.map((t) => t.length)).toEqual([MiB, 1000, 262144, 262144, 5000, 262144, 262144]);
    // Every read lands in the memory the first one made.
    expect(new Set(targets.map((t) => t.buffer)).size).toBe(1);
    expect(targets[3]).toBe(targets[2]);
    expect(targets[6]).toBe(targets[5]);
  });

  it.each([
    ["through the handle", "open" as const],
    ["through the channel", "none" as const],
  ])("fills a buffer it is given %s and answers that buffer", async (_case, handles) => {
    const { file, pinned, hostFiles } = fakeHost(1000, handles === "none" ? { handles } : {});
    const source = await hostFileSource("/d/a.pdf", hostFiles);
    const into = new Uint8Array(300);
    const got = await source.readRange(500, 800, into);
    expect(got).toBe(into);
    expect(got).toEqual(file.slice(500, 800));
    expect(pinned.has(into.buffer)).toBe(false);
    // A buffer of another length is left alone.
    const other = new Uint8Array(10);
    const fresh = await source.readRange(0, 20, other);
    expect(fresh).not.toBe(other);
    expect(fresh).toEqual(file.slice(0, 20));
  });

  it.each([
    ["the page has no extension", "none" as const],
    ["the host declines to hand the file over", "declined" as const],
    ["the host refuses the handle", "refused" as const],
  ])("reads through the channel when %s, and marks no handle as come", async (_case, handles) => {
    const { file, host, hostFiles } = fakeHost(1000, { handles });
    performance.clearMarks("korvia-handle-ready");
    const source = await hostFileSource("/d/a.pdf", hostFiles);
    expect(await source.readRange(10, 1000)).toEqual(file.slice(10, 1000));
    expect(host.readFileRange).toHaveBeenCalledWith("/d/a.pdf", 10, 990);
    expect(host.readInto).not.toHaveBeenCalled();
    expect(handleMarks()).toBe(0);
  });

  it("goes on through the channel when the handle stops working, and gives the handle back", async () => {
    const { file, host, open, hostFiles } = fakeHost(1000);
    const source = await hostFileSource("/d/a.pdf", hostFiles);
    await source.readRange(0, 10);
    open.clear(); // the web process no longer holds it
    expect(await source.readRange(20, 40)).toEqual(file.slice(20, 40));
    expect(await source.readRange(40, 60)).toEqual(file.slice(40, 60));
    expect(host.readFileRange).toHaveBeenCalledTimes(2);
    expect(host.openFileHandle).toHaveBeenCalledTimes(1);
    expect(host.closeFileHandle).toHaveBeenCalledWith(1);
  });

  it("gives the handle back on release and asks for a new one on the next read", async () => {
    const { file, host, open, hostFiles } = fakeHost(1000);
    const source = await hostFileSource("/d/a.pdf", hostFiles);
    await source.readRange(0, 10);
    source.release?.();
    await settle();
    expect(host.closeFileHandle).toHaveBeenCalledWith(1);
    expect(open.size).toBe(0);

    expect(await source.readRange(500, 600)).toEqual(file.slice(500, 600));
    expect([...open]).toEqual([2]);
    expect(host.readFileRange).not.toHaveBeenCalled();
  });

  it("gives the handle back when the file's bytes are kept in memory", async () => {
    const { host, open, hostFiles } = fakeHost(1000);
    const source = await hostFileSource("/d/a.pdf", hostFiles);
    await source.readRange(0, 10);
    source.keepInMemory?.(new Uint8Array([7, 8, 9]));
    await settle();
    expect(open.size).toBe(0);
    expect(await source.readRange(1, 3)).toEqual(new Uint8Array([8, 9]));
    expect(host.openFileHandle).toHaveBeenCalledTimes(1);
  });

  /** A host whose description of the file waits until `answer` is called. */
  function heldDescription(size: number) {
    const fake = fakeHost(size);
    let answer: (fail?: Error) => void = () => undefined;
    fake.host.statFile.mockImplementation(
      (path: string) =>
        new Promise((resolve, reject) => {
          answer = (fail) => (fail ? reject(fail) : resolve({ path, name: "a.pdf", size, key: "k" }));
        }),
    );
    return { ...fake, answer: (fail?: Error) => answer(fail) };
  }

  it.each([
    { options: { handleAtOnce: true }, askedBeforeDescription: 1 },
    { options: {}, askedBeforeDescription: 0 },
  ])("asks for the handle beside the description with $options", async ({ options, askedBeforeDescription }) => {
    const { file, host, answer } = heldDescription(1000);
    const opening = hostFileSource("/d/a.pdf", host, options);
    // An early handle is asked for before the description, in the same turn.
    await vi.waitFor(() => expect(host.statFile).toHaveBeenCalled());
    expect(host.openFileHandle).toHaveBeenCalledTimes(askedBeforeDescription);
    answer();
    const source = await opening;
    expect(await source.readRange(10, 20)).toEqual(file.slice(10, 20));
    expect(host.openFileHandle).toHaveBeenCalledTimes(1);
    expect(host.readInto).toHaveBeenCalled();
    expect(host.readFileRange).not.toHaveBeenCalled();
  });

  it("gives the handle asked for beside the description back when the description fails", async () => {
    const { host, open, answer } = heldDescription(1000);
    const opening = hostFileSource("/d/a.pdf", host, { handleAtOnce: true });
    await vi.waitFor(() => expect(host.openFileHandle).toHaveBeenCalled());
    answer(new Error("No such file."));
    await expect(opening).rejects.toThrow("No such file.");
    await vi.waitFor(() => expect(host.closeFileHandle).toHaveBeenCalledWith(1));
    expect(open.size).toBe(0);
  });
});
