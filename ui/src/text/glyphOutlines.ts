// Text drawn as glyph outlines: one path in user space for a whole text part, cached.
import type { SvgPathCommand } from "harfbuzzjs";
import type { Rect } from "../markup/types";
import type { FontRegistry } from "./fontRegistry";
import type { FontId } from "./fonts";
import { boxFrame } from "../markup/boxFrame";
import { formatNumber } from "../markup/pathString";
import { layoutText } from "./layout";
import { fontsReady } from "./textService";

/** What of a text render part its outlines depend on. */
export interface TextPartGeometry {
  readonly rect: Rect;
  readonly rotation: number;
  readonly text: string;
  readonly size: number;
  readonly fonts: readonly FontId[];
}

const PATH_CACHE_SIZE = 200;

export class GlyphOutlines {
  readonly #glyphs = new Map<string, readonly SvgPathCommand[] | null>();
  readonly #paths = new Map<string, string>();

  /** The glyph's outline in font units (y up), or null for a glyph without one. */
  glyph(registry: FontRegistry, font: FontId, gid: number): readonly SvgPathCommand[] | null {
    const key = `${font}/${gid}`;
    let commands = this.#glyphs.get(key);
    if (commands === undefined) {
      const drawn = registry.font(font).font.glyphToJson(gid);
      commands = drawn.length > 0 ? drawn : null;
      this.#glyphs.set(key, commands);
    }
    return commands;
  }

  /** The part's glyphs as one path string in user space, or undefined while its fonts are not loaded. */
  path(part: TextPartGeometry, registry: FontRegistry | undefined = fontsReady(part.fonts)): string | undefined {
    if (!registry) return undefined;
    const { rect } = part;
    const key = JSON.stringify([rect.x, rect.y, rect.w, rect.h, part.rotation, part.size, part.fonts, part.text]);
    const cached = this.#paths.get(key);
    if (cached !== undefined) return cached;
    const frame = boxFrame(rect, part.rotation);
    const layout = layoutText(registry, part.text, part.size, frame.W, part.fonts);
    const [a, b, c, d, e, f] = frame.toUser;
    const out: string[] = [];
    for (const g of layout.glyphs) {
      const commands = this.glyph(registry, g.font, g.gid);
      if (!commands) continue;
      const k = part.size / registry.font(g.font).unitsPerEm;
      const ma = k * a;
      const mb = k * b;
      const mc = -k * c;
      const md = -k * d;
      const me = a * g.x + c * g.y + e;
      const mf = b * g.x + d * g.y + f;
      for (const cmd of commands) {
        let s = cmd.type;
        const v = cmd.values;
        for (let i = 0; i + 1 < v.length; i += 2) {
          if (i > 0) s += " ";
          s += `${formatNumber(ma * v[i] + mc * v[i + 1] + me)} ${formatNumber(mb * v[i] + md * v[i + 1] + mf)}`;
        }
        out.push(s);
      }
    }
    const path = out.join("");
    this.#paths.set(key, path);
    if (this.#paths.size > PATH_CACHE_SIZE) this.#paths.delete(this.#paths.keys().next().value as string);
    return path;
  }
}

const shared = new GlyphOutlines();

/** The glyph outlines of a text part with the application's shared caches. */
export function glyphOutlines(part: TextPartGeometry, registry?: FontRegistry): string | undefined {
  return shared.path(part, registry ?? fontsReady(part.fonts));
}
