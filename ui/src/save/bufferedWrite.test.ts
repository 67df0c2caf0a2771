import { describe, expect, test, vi } from "vitest";
import { writeDocument, type SaveCommands, type WriteFrom } from "./bufferedWrite";

/** Host commands that record every call; `buffer` is what openSaveBuffer answers or throws. */
function host(options: { buffer?: number | null | Error; writeFrom?: WriteFrom | null; savedFails?: Error } = {}) {
  const calls: string[] = [];
  const pageBuffers = new Map<number, Uint8Array>();
  const writeFrom: WriteFrom = (handle, offset, source) => {
    const target = pageBuffers.get(handle);
    if (!target) throw new Error("writeFrom: unknown save buffer");
    target.set(source, offset);
    return source.length;
  };
  const commands: SaveCommands = {
    saveFile: async (path, bytes) => {
      calls.push(`body ${path} ${Array.from(bytes).join(",")}`);
    },
    openSaveBuffer: async (length) => {
      calls.push(`open ${length}`);
      const answer = options.buffer === undefined ? 7 : options.buffer;
      if (answer instanceof Error) throw answer;
      if (answer !== null) pageBuffers.set(answer, new Uint8Array(length));
      return answer;
    },
    saveFileFromBuffer: async (path, handle) => {
      calls.push(`buffer ${path} ${Array.from(pageBuffers.get(handle) ?? []).join(",")}`);
      if (options.savedFails) throw options.savedFails;
    },
    closeFileHandle: async (handle) => {
      calls.push(`close ${handle}`);
    },
    ...(options.writeFrom === null ? {} : { writeFrom: options.writeFrom ?? writeFrom }),
  };
  return { calls, commands };
}

describe("writeDocument", () => {
  test("writes the bytes into a save buffer and names it in save_file", async () => {
    const { calls, commands } = host();
    await writeDocument("/d/a.pdf", new Uint8Array([1, 2, 3]), commands);
    expect(calls).toEqual(["open 3", "buffer /d/a.pdf 1,2,3"]);
  });

  const refusedWrite: WriteFrom = () => {
    throw new Error("writeFrom: the bytes do not fit in the save buffer");
  };
  test.each([
    ["the page has no extension", { writeFrom: null }, []],
    ["the host answers no buffer", { buffer: null }, ["open 2"]],
    ["asking for a buffer fails", { buffer: new Error("Too many documents are being saved at once.") }, ["open 2"]],
    ["writing into the buffer fails", { writeFrom: refusedWrite }, ["open 2", "close 7"]],
    ["the buffer takes fewer bytes", { writeFrom: () => 1 }, ["open 2", "close 7"]],
  ] as const)("sends the bytes as the body when %s", async (_, options, before) => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const { calls, commands } = host(options);
    await writeDocument("/d/b.pdf", new Uint8Array([9, 8]), commands);
    expect(calls).toEqual([...before, "body /d/b.pdf 9,8"]);
    warn.mockRestore();
  });

  test("a refused save from a buffer is the save's failure, not a reason to send the body", async () => {
    const { calls, commands } = host({ savedFails: new Error("“a.pdf” could not be saved: No space left on device (os error 28)") });
    await expect(writeDocument("/d/a.pdf", new Uint8Array([5]), commands)).rejects.toThrow("No space left on device");
    expect(calls).toEqual(["open 1", "buffer /d/a.pdf 5"]);
  });
});
