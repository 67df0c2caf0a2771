// Tests load the real shipped fonts from disk, from the copy the build makes (the unit tests'
// global set-up makes it too).
import { readFile } from "node:fs/promises";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { FontLoader, type FontRegistry } from "../fontRegistry";
import { FONT_IDS, FONT_TABLE, type FontId } from "../fonts";
import type { TextAssets } from "../textAssets";

export const TEXT_DIR = join(dirname(fileURLToPath(import.meta.url)), "../../../public/text");

export function fontPath(id: FontId): string {
  return join(TEXT_DIR, FONT_TABLE[id].file);
}

export const diskTextAssets: TextAssets = {
  font: async (id) => new Uint8Array(await readFile(fontPath(id))),
  subsetWasm: async () => new Uint8Array(await readFile(join(TEXT_DIR, "hb-subset.wasm"))),
};

let shared: Promise<FontRegistry> | undefined;

/** One registry with every font loaded, shared by the tests of a file. */
export function allFonts(): Promise<FontRegistry> {
  if (!shared) {
    const loader = new FontLoader();
    loader.configure(diskTextAssets);
    shared = loader.load(FONT_IDS);
  }
  return shared;
}
