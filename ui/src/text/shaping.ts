// Shaping of one paragraph: cut into runs of one level and one font, each shaped with the whole
// paragraph as context.
import { resolveLevels, type Direction } from "./bidi";
import { fontPerUnit } from "./fontChoice";
import type { FontRegistry } from "./fontRegistry";
import type { FontId } from "./fonts";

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
  const hb = registry.hb;
  const buffer = new hb.Buffer();
  for (let start = 0; start < text.length; ) {
    let end = start + 1;
    while (end < text.length && levels[end] === levels[start] && unitFonts[end] === unitFonts[start]) end++;
    const level = levels[start];
    const fontId = unitFonts[start];
    const loaded = registry.font(fontId);
    const scale = size / loaded.unitsPerEm;
    buffer.reset();
    // HarfBuzz keeps at most five characters of context on either side; ten units cover them
    // even as surrogate pairs, so only that window is copied into the shaper.
    const from = Math.max(0, start - CONTEXT_UNITS);
    buffer.addText(text.slice(from, Math.min(text.length, end + CONTEXT_UNITS)), start - from, end - start);
    buffer.setDirection(level % 2 === 1 ? hb.Direction.RTL : hb.Direction.LTR);
    buffer.guessSegmentProperties();
    hb.shape(loaded.font, buffer);
    const infos = buffer.getGlyphInfos().map((g) => ({ codepoint: g.codepoint, cluster: g.cluster + from }));
    const positions = buffer.getGlyphPositions();
    const clusterValues = [...new Set(infos.map((g) => g.cluster))].sort((a, b) => a - b);
    const nextCluster = new Map<number, number>();
    clusterValues.forEach((c, k) => nextCluster.set(c, k + 1 < clusterValues.length ? clusterValues[k + 1] : end));
    const glyphs = infos.map((info, k): ShapedGlyph => {
      const pos = positions[k];
      const advance = pos.xAdvance * scale;
      unitAdvances[info.cluster] += advance;
      clusterStarts[info.cluster] = 1;
      return {
        gid: info.codepoint,
        cluster: info.cluster,
        clusterEnd: nextCluster.get(info.cluster) as number,
        advance,
        xOffset: pos.xOffset * scale,
        yOffset: pos.yOffset * scale,
      };
    });
    runs.push({ start, end, level, font: fontId, glyphs });
    start = end;
  }
  return { text, direction, runs, unitAdvances, clusterStarts };
}
