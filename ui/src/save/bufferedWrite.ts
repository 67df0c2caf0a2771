// Handing a saved document to the host. With the web process extension the page writes the bytes
// straight into a save buffer the host made (`writeFrom`) and save_file names that buffer; without
// it, or when the buffer cannot be had, the bytes go as save_file's body.

/** `writeFrom(handle, offset, source)`: writes all of source into the save buffer at offset. */
export type WriteFrom = (handle: number, offset: number, source: Uint8Array) => number;

/** The extension's function when the page has it. */
export function pageWriteFrom(): WriteFrom | undefined {
  const candidate: unknown = (globalThis as { writeFrom?: unknown }).writeFrom;
  return typeof candidate === "function" ? (candidate as WriteFrom) : undefined;
}

/** The host's saving commands a write goes through. */
export interface SaveCommands {
  /** save_file with the bytes as its body. */
  saveFile(path: string, bytes: Uint8Array): Promise<void>;
  /** A save buffer of exactly `length` bytes in the page; null when the page cannot take it. */
  openSaveBuffer?(length: number): Promise<number | null>;
  /** save_file naming a buffer; the host frees the buffer however the save ends. */
  saveFileFromBuffer?(path: string, handle: number): Promise<void>;
  closeFileHandle?(handle: number): Promise<void>;
  writeFrom?: WriteFrom;
}

/** Saves `bytes` to `path`; throws the host's message when the save fails. */
export async function writeDocument(path: string, bytes: Uint8Array, commands: SaveCommands): Promise<void> {
  const handle = await fillBuffer(bytes, commands);
  if (handle === null || !commands.saveFileFromBuffer) return commands.saveFile(path, bytes);
  return commands.saveFileFromBuffer(path, handle);
}

/** A save buffer holding `bytes`, or null when the body has to carry them. */
async function fillBuffer(bytes: Uint8Array, commands: SaveCommands): Promise<number | null> {
  const { openSaveBuffer, saveFileFromBuffer, writeFrom } = commands;
  if (!openSaveBuffer || !saveFileFromBuffer || !writeFrom) return null;
  let handle: number | null;
  try {
    handle = await openSaveBuffer(bytes.length);
  } catch (err) {
    console.warn("[save] no save buffer; sending the bytes instead", err);
    return null;
  }
  if (handle === null) return null;
  try {
    const written = writeFrom(handle, 0, bytes);
    if (written !== bytes.length) throw new Error(`${written} of ${bytes.length} bytes written`);
    return handle;
  } catch (err) {
    console.warn("[save] writing into the save buffer failed; sending the bytes instead", err);
    commands.closeFileHandle?.(handle).catch((closeErr: unknown) => {
      console.warn("[save] closing a save buffer failed", closeErr);
    });
    return null;
  }
}
