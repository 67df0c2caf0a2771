// Where text's files come from: the font files and the font subsetting module. The application
// reads them from its own assets; tests read them from disk.
import { FONT_TABLE, type FontId } from "./fonts";

export interface TextAssets {
  font(id: FontId): Promise<Uint8Array>;
  subsetWasm(): Promise<Uint8Array>;
}

export class TextAssetError extends Error {}

/** Reads the assets the build copies into the UI's "text/" folder, relative to `base`. */
export function fetchedTextAssets(base: string | URL, fetcher: typeof fetch = fetch): TextAssets {
  const read = async (name: string): Promise<Uint8Array> => {
    const address = new URL(`text/${name}`, base).href;
    const response = await fetcher(address);
    if (!response.ok) throw new TextAssetError(`${address}: ${response.status}`);
    return new Uint8Array(await response.arrayBuffer());
  };
  return {
    font: (id) => read(FONT_TABLE[id].file),
    subsetWasm: () => read("hb-subset.wasm"),
  };
}
