// The application's one font loader: configured with the text assets at start-up, shared by every
// view that draws shaped text.
import { FontLoader, type FontRegistry } from "./fontRegistry";
import { TEXT_BOX_FONTS, type FontId } from "./fonts";
import type { TextAssets } from "./textAssets";

const loader = new FontLoader();

export function configureTextAssets(assets: TextAssets): void {
  loader.configure(assets);
}

/** The configured provider; fails with "Text assets are not configured" before start-up sets it. */
export function textAssets(): TextAssets {
  return loader.assets();
}

export function loadFonts(ids: readonly FontId[] = TEXT_BOX_FONTS): Promise<FontRegistry> {
  return loader.load(ids);
}

export function fontsReady(ids: readonly FontId[] = TEXT_BOX_FONTS): FontRegistry | undefined {
  return loader.ready(ids);
}

export function subscribeFontLoads(listener: () => void): () => void {
  return loader.subscribe(listener);
}

export function fontVersion(): number {
  return loader.version;
}
