// Shaping of one paragraph: cut into runs of one level and one font, each shaped with the whole
// paragraph as context.
import type { Font } from "harfbuzzjs";
import { resolveLevels, type Direction } from "./bidi";
import { fontPerUnit } from "./fontChoice";
import type { FontRegistry } from "./fontRegistry";
import type { FontId } from "./fonts";
import type { ShapedRunData } from "./shapeCache";

const CONTEXT_UNITS = 10;

export interface ShapedGlyph {
  readonly gid: number;
  /** UTF-16 index in the paragraph of the cluster's first unit. */
  readonly cluster: number;
  /** End (exclusive) of the cluster: the next larger cluster value in the run, or the run's end. */
  readonly clusterEnd: number;
  readonly advance: number;
  readonly xOffset: number;
  readonly yOffset: number;
}

export interface ShapedRun {
  readonly start: number;
  readonly end: number;
  readonly level: number;
  readonly font: FontId;
  /** In HarfBuzz's output order (visual order for right-to-left runs). */
  readonly glyphs: readonly ShapedGlyph[];
}

export interface ShapedParagraph {
  readonly text: string;
  readonly direction: Direction;
  readonly runs: readonly ShapedRun[];
  /** Total advance of the glyphs whose cluster is each unit. */
  readonly unitAdvances: Float64Array;
  /** Whether a cluster starts at each unit. */
  readonly clusterStarts: Uint8Array;
}

export function shapeParagraph(registry: FontRegistry, text: string, size: number, fonts: readonly FontId[]): ShapedParagraph {
  const { direction, classes, levels } = resolveLevels(text);
  const unitFonts = fontPerUnit(text, fonts, registry.maps, classes);
  const runs: ShapedRun[] = [];
  const unitAdvances = new Float64Array(text.length);
  const clusterStarts = new Uint8Array(text.length);
  // Per run: which of its units start a cluster, and from each unit the next cluster's start.
  const present = new Uint8Array(text.length);
  const next = new Int32Array(text.length);
  let buffer: InstanceType<FontRegistry["hb"]["Buffer"]> | null = null;
  for (let start = 0; start < text.length; ) {
    let end = start + 1;
    while (end < text.length && levels[end] === levels[start] && unitFonts[end] === unitFonts[start]) end++;
    const level = levels[start];
    const fontId = unitFonts[start];
    const loaded = registry.font(fontId);
    const scale = size / loaded.unitsPerEm;
    // HarfBuzz keeps at most five characters of context on either side; ten units cover them
    // even as surrogate pairs, so only that window is given to the shaper.
    const from = Math.max(0, start - CONTEXT_UNITS);
    const window = text.slice(from, Math.min(text.length, end + CONTEXT_UNITS));
    const rtl = level % 2 === 1;
    const key = `${fontId}\u0000${rtl ? 1 : 0}\u0000${start - from}\u0000${end - start}\u0000${window}`;
    let data = registry.shaped.get(key);
    if (!data) {
      buffer ??= new registry.hb.Buffer();
      data = shapeWindow(registry.hb, buffer, loaded.font, window, start - from, end - start, rtl);
      registry.shaped.set(key, data);
    }
    const count = data.gids.length;
    for (let k = 0; k < count; k++) present[start + data.clusters[k]] = 1;
    let following = end;
    for (let i = end - 1; i >= start; i--) {
      next[i] = following;
      if (present[i]) following = i;
    }
    const glyphs: ShapedGlyph[] = new Array(count);
    for (let k = 0; k < count; k++) {
      const cluster = start + data.clusters[k];
      const advance = data.advances[k] * scale;
      unitAdvances[cluster] += advance;
      clusterStarts[cluster] = 1;
      glyphs[k] = {
        gid: data.gids[k],
        cluster,
        clusterEnd: next[cluster],
        advance,
        xOffset: data.xOffsets[k] * scale,
        yOffset: data.yOffsets[k] * scale,
      };
    }
    runs.push({ start, end, level, font: fontId, glyphs });
    start = end;
  }
  return { text, direction, runs, unitAdvances, clusterStarts };
}

/** HarfBuzz's glyphs for `length` units at `offset` of `window`, in font units. */
function shapeWindow(
  hb: FontRegistry["hb"],
  buffer: InstanceType<FontRegistry["hb"]["Buffer"]>,
  font: Font,
  window: string,
  offset: number,
  length: number,
  rtl: boolean,
): ShapedRunData {
  buffer.reset();
  buffer.addText(window, offset, length);
  buffer.setDirection(rtl ? hb.Direction.RTL : hb.Direction.LTR);
  buffer.guessSegmentProperties();
  hb.shape(font, buffer);
  const infos = buffer.getGlyphInfos();
  const positions = buffer.getGlyphPositions();
  const n = infos.length;
  const data = {
    gids: new Uint32Array(n),
    clusters: new Uint32Array(n),
    advances: new Int32Array(n),
    xOffsets: new Int32Array(n),
    yOffsets: new Int32Array(n),
  };
  for (let k = 0; k < n; k++) {
    data.gids[k] = infos[k].codepoint;
    data.clusters[k] = infos[k].cluster - offset;
    data.advances[k] = positions[k].xAdvance;
    data.xOffsets[k] = positions[k].xOffset;
    data.yOffsets[k] = positions[k].yOffset;
  }
  return data;
}
