// Layout of a text part: paragraphs shaped, broken into lines, ordered visually and placed on
// baselines. The writer embeds exactly these glyphs and positions.
import type { FontRegistry } from "./fontRegistry";
import { signatureFonts, TEXT_BOX_FONTS, type FontId } from "./fonts";
import { breakLines } from "./lineBreaking";
import { shapeParagraph, type ShapedGlyph } from "./shaping";

export const LINE_HEIGHT_FACTOR = 1.35;
export const TEXT_PADDING = 2;

export interface PositionedGlyph {
  readonly font: FontId;
  readonly gid: number;
  /** Pen position of the glyph's origin in content coordinates (x right, y down); the baseline is at y. */
  readonly x: number;
  readonly y: number;
  readonly advance: number;
  /** The cluster's characters on the first glyph of each cluster in its run; empty on the others. */
  readonly text: string;
}

export interface TextLayout {
  readonly glyphs: readonly PositionedGlyph[];
  readonly lines: number;
  readonly height: number;
  readonly contentWidth: number;
}

interface Piece {
  readonly level: number;
  readonly font: FontId;
  readonly glyphs: readonly ShapedGlyph[];
  readonly firsts: readonly boolean[];
}

/** Visual order of a line's pieces: from the highest level down to the lowest odd one, reverse every stretch at that level or above. */
export function visualOrder<T extends { readonly level: number }>(pieces: readonly T[]): T[] {
  const out = [...pieces];
  if (out.length === 0) return out;
  const highest = Math.max(...out.map((p) => p.level));
  const oddLevels = out.map((p) => p.level).filter((l) => l % 2 === 1);
  if (oddLevels.length === 0) return out;
  const lowestOdd = Math.min(...oddLevels);
  for (let level = highest; level >= lowestOdd; level--) {
    for (let i = 0; i < out.length; ) {
      if (out[i].level < level) {
        i++;
        continue;
      }
      let end = i;
      while (end < out.length && out[end].level >= level) end++;
      out.splice(i, end - i, ...out.slice(i, end).reverse());
      i = end;
    }
  }
  return out;
}

export function splitParagraphs(text: string): string[] {
  return text.split(/\r\n|\r|\n/);
}

/** A line's baseline below its top, per unit of font size: the first font's ascent centred in the line. */
export function baselineRatio(registry: FontRegistry, font: FontId): number {
  const first = registry.font(font);
  const asc = first.ascender / first.unitsPerEm;
  const desc = first.descender / first.unitsPerEm;
  return asc + (LINE_HEIGHT_FACTOR - (asc - desc)) / 2;
}

export function layoutText(
  registry: FontRegistry,
  text: string,
  size: number,
  width: number,
  fonts: readonly FontId[] = TEXT_BOX_FONTS,
): TextLayout {
  const lineHeight = size * LINE_HEIGHT_FACTOR;
  const baseline = size * baselineRatio(registry, fonts[0]);
  const breakWidth = Math.max(width - 2 * TEXT_PADDING, size);
  const glyphs: PositionedGlyph[] = [];
  let lineIndex = 0;
  let contentWidth = 0;
  for (const paragraph of splitParagraphs(text)) {
    const shaped = shapeParagraph(registry, paragraph, size, fonts);
    const rtl = shaped.direction === "rtl";
    const runs = shaped.runs;
    // Lines follow each other, so the runs before the current line's are never looked at again.
    let firstRun = 0;
    for (const line of breakLines(paragraph, shaped.unitAdvances, shaped.clusterStarts, breakWidth)) {
      const pieces: Piece[] = [];
      while (firstRun < runs.length && runs[firstRun].end <= line.start) firstRun++;
      for (let r = firstRun; r < runs.length && runs[r].start < line.end; r++) {
        const run = runs[r];
        const inLine: ShapedGlyph[] = [];
        const firsts: boolean[] = [];
        let previous = -1;
        for (const g of run.glyphs) {
          if (g.cluster < line.start || g.cluster >= line.end) continue;
          inLine.push(g);
          // A cluster's glyphs are adjacent in HarfBuzz's output.
          firsts.push(g.cluster !== previous);
          previous = g.cluster;
        }
        if (inLine.length === 0) continue;
        pieces.push({ level: run.level, font: run.font, glyphs: inLine, firsts });
      }
      const ordered = visualOrder(pieces);
      const lineWidth = ordered.reduce((sum, p) => sum + p.glyphs.reduce((s, g) => s + g.advance, 0), 0);
      contentWidth = Math.max(contentWidth, lineWidth);
      let x = rtl && Number.isFinite(width) ? width - TEXT_PADDING - lineWidth : TEXT_PADDING;
      const y = TEXT_PADDING + lineIndex * lineHeight + baseline;
      for (const piece of ordered) {
        piece.glyphs.forEach((g, k) => {
          glyphs.push({
            font: piece.font,
            gid: g.gid,
            x: x + g.xOffset,
            y: y - g.yOffset,
            advance: g.advance,
            text: piece.firsts[k] ? paragraph.slice(g.cluster, g.clusterEnd) : "",
          });
          x += g.advance;
        });
      }
      lineIndex++;
    }
  }
  const lines = Math.max(1, lineIndex);
  return { glyphs, lines, height: 2 * TEXT_PADDING + lines * lineHeight, contentWidth };
}

/** A typed signature's natural size on one line. */
export function measureTypedSignature(registry: FontRegistry, text: string, style: string, size: number): { width: number; height: number } {
  const layout = layoutText(registry, text, size, Infinity, signatureFonts(style));
  return { width: layout.contentWidth + 2 * TEXT_PADDING, height: size * LINE_HEIGHT_FACTOR + 2 * TEXT_PADDING };
}
