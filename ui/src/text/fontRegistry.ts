// Loaded fonts and the loader that shares, retries and announces their loads.
import type { Face, Font } from "harfbuzzjs";
import { TEXT_BOX_FONTS, type FontId } from "./fonts";
import { importHarfBuzz, type HarfBuzz } from "./harfbuzz";
import { ShapeCache } from "./shapeCache";
import type { TextAssets } from "./textAssets";

export interface LoadedFont {
  readonly id: FontId;
  readonly bytes: Uint8Array;
  readonly face: Face;
  /** The shaping font, at a scale of one unit per font unit. */
  readonly font: Font;
  readonly unitsPerEm: number;
  /** Horizontal extents in font units; the descender is negative. */
  readonly ascender: number;
  readonly descender: number;
  readonly codePoints: ReadonlySet<number>;
}

export class FontRegistry {
  readonly #fonts = new Map<FontId, LoadedFont>();
  /** Runs shaped with these fonts; a font's id names the same file for the registry's life. */
  readonly shaped = new ShapeCache();
  constructor(readonly hb: HarfBuzz) {}

  font(id: FontId): LoadedFont {
    const font = this.#fonts.get(id);
    if (!font) throw new Error(`Font ${id} is not loaded`);
    return font;
  }

  hasFont(id: FontId): boolean {
    return this.#fonts.has(id);
  }

  /** Whether a loaded font maps the code point (false for fonts not loaded). */
  readonly maps = (id: FontId, codePoint: number): boolean => this.#fonts.get(id)?.codePoints.has(codePoint) ?? false;

  add(font: LoadedFont): void {
    this.#fonts.set(font.id, font);
  }
}

export function parseFont(hb: HarfBuzz, id: FontId, bytes: Uint8Array): LoadedFont {
  const face = new hb.Face(new hb.Blob(bytes));
  const unitsPerEm = face.upem;
  if (!unitsPerEm) throw new Error(`Font ${id} could not be read`);
  const font = new hb.Font(face);
  const extents = font.hExtents();
  return {
    id,
    bytes,
    face,
    font,
    unitsPerEm,
    ascender: extents.ascender,
    descender: extents.descender,
    codePoints: new Set(face.collectUnicodes()),
  };
}

export const NO_TEXT_ASSETS = "Text assets are not configured";

/**
 * Loads fonts once each. Concurrent requests share a load; a failed load is forgotten so a later
 * request tries again. Listeners hear about every completed request, so views can redraw text.
 */
export class FontLoader {
  #assets: TextAssets | null = null;
  #hb: Promise<FontRegistry> | null = null;
  #registry: FontRegistry | null = null;
  readonly #loads = new Map<FontId, Promise<LoadedFont>>();
  readonly #listeners = new Set<() => void>();
  #version = 0;

  constructor(private readonly importShaper: () => Promise<HarfBuzz> = importHarfBuzz) {}

  configure(assets: TextAssets): void {
    this.#assets = assets;
  }

  assets(): TextAssets {
    if (!this.#assets) throw new Error(NO_TEXT_ASSETS);
    return this.#assets;
  }

  get version(): number {
    return this.#version;
  }

  subscribe(listener: () => void): () => void {
    this.#listeners.add(listener);
    return () => this.#listeners.delete(listener);
  }

  /** The registry if every listed font is loaded; never waits. */
  ready(ids: readonly FontId[] = TEXT_BOX_FONTS): FontRegistry | undefined {
    const registry = this.#registry;
    return registry && ids.every((id) => registry.hasFont(id)) ? registry : undefined;
  }

  async load(ids: readonly FontId[] = TEXT_BOX_FONTS): Promise<FontRegistry> {
    try {
      const assets = this.assets();
      const registry = await this.#shaper();
      await Promise.all(ids.map((id) => this.#loadOne(registry, assets, id)));
      return registry;
    } finally {
      this.#version++;
      for (const listener of [...this.#listeners]) listener();
    }
  }

  #shaper(): Promise<FontRegistry> {
    if (!this.#hb) {
      const pending = this.importShaper().then((hb) => (this.#registry = new FontRegistry(hb)));
      pending.catch(() => {
        if (this.#hb === pending) this.#hb = null;
      });
      this.#hb = pending;
    }
    return this.#hb;
  }

  #loadOne(registry: FontRegistry, assets: TextAssets, id: FontId): Promise<LoadedFont> {
    if (registry.hasFont(id)) return Promise.resolve(registry.font(id));
    let pending = this.#loads.get(id);
    if (!pending) {
      pending = assets.font(id).then((bytes) => {
        const font = parseFont(registry.hb, id, bytes);
        registry.add(font);
        return font;
      });
      this.#loads.set(id, pending);
      const settled = pending;
      settled.then(
        () => this.#loads.delete(id),
        () => this.#loads.delete(id),
      );
    }
    return pending;
  }
}
