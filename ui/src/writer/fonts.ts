// Subset Type0 fonts for text appearances: one per font id, glyph ids kept, with ToUnicode maps.
import { PDFArray, PDFContext, PDFRef, PDFString } from "pdf-lib";
import type { LoadedFont, Subsetter } from "./deps";
import { SUBSET_FAILED, WriterError } from "./errors";
import { hex4, round3 } from "./format";
import { name, number, numberArray } from "./objects";

export class FontEmbedder {
  private readonly used = new Map<string, { ref: PDFRef; glyphs: Map<number, string> }>();

  constructor(
    private readonly context: PDFContext,
    private readonly fonts: ReadonlyMap<string, LoadedFont>,
    private readonly subset: Subsetter | undefined,
  ) {}

  /** Merges one appearance's glyphs; answers the font references its form uses. */
  use(glyphs: ReadonlyMap<string, ReadonlyMap<number, string>>): Map<string, PDFRef> {
    const refs = new Map<string, PDFRef>();
    for (const [id, map] of glyphs) {
      let entry = this.used.get(id);
      if (!entry) {
        entry = { ref: this.context.nextRef(), glyphs: new Map() };
        this.used.set(id, entry);
      }
      for (const [gid, text] of map) if (!entry.glyphs.get(gid)) entry.glyphs.set(gid, text);
      refs.set(id, entry.ref);
    }
    return refs;
  }

  async finish(): Promise<void> {
    for (const [id, { ref, glyphs }] of this.used) {
      const font = this.fonts.get(id);
      if (!font || !this.subset) throw new WriterError(SUBSET_FAILED);
      const gids = [...glyphs.keys()].sort((a, b) => a - b);
      const bytes = await this.subset(font.bytes, [0, ...gids.filter((g) => g !== 0)]);
      this.writeFont(ref, id, font, gids, glyphs, bytes);
    }
  }

  private writeFont(ref: PDFRef, id: string, font: LoadedFont, gids: readonly number[], texts: ReadonlyMap<number, string>, subset: Uint8Array): void {
    const { context } = this;
    const k = 1000 / font.unitsPerEm;
    const fontName = `${subsetTag(id, gids)}+${font.postscriptName}`;
    const fontFile = context.flateStream(subset, {});
    fontFile.dict.set(name("Length1"), number(subset.length));
    const descriptor = context.obj({ Type: "FontDescriptor", Flags: 4, ItalicAngle: 0, StemV: 80 });
    descriptor.set(name("FontName"), name(fontName));
    descriptor.set(name("FontBBox"), numberArray(context, headBox(font.bytes).map((v) => v * k)));
    descriptor.set(name("Ascent"), number(font.ascender * k));
    descriptor.set(name("Descent"), number(font.descender * k));
    descriptor.set(name("CapHeight"), number(font.ascender * k * 0.7));
    descriptor.set(name("FontFile2"), context.register(fontFile));
    const widths = PDFArray.withContext(context);
    for (const gid of gids) {
      widths.push(number(gid));
      widths.push(numberArray(context, [round3(font.advance(gid) * k)]));
    }
    const descendant = context.obj({
      Type: "Font",
      Subtype: "CIDFontType2",
      CIDSystemInfo: { Registry: PDFString.of("Adobe"), Ordering: PDFString.of("Identity"), Supplement: 0 },
      CIDToGIDMap: "Identity",
    });
    descendant.set(name("BaseFont"), name(fontName));
    descendant.set(name("FontDescriptor"), context.register(descriptor));
    descendant.set(name("W"), widths);
    const type0 = context.obj({ Type: "Font", Subtype: "Type0", Encoding: "Identity-H" });
    type0.set(name("BaseFont"), name(fontName));
    type0.set(name("DescendantFonts"), context.obj([context.register(descendant)]));
    type0.set(name("ToUnicode"), context.register(context.flateStream(toUnicodeCMap(gids, texts), {})));
    context.assign(ref, type0);
  }
}

/** Six letters from an FNV-1a hash of the font id and the glyph ids. */
export function subsetTag(id: string, gids: readonly number[]): string {
  let h = 2166136261;
  const mix = (value: number) => {
    h = Number((BigInt((h ^ value) >>> 0) * 16777619n) % 4294967296n);
  };
  for (let i = 0; i < id.length; i++) mix(id.charCodeAt(i));
  for (const gid of gids) mix(gid);
  let tag = "";
  for (let i = 0; i < 6; i++) {
    tag += String.fromCharCode(65 + (h % 26));
    h = Math.floor(h / 26) + i * 7919;
  }
  return tag;
}

/** xMin, yMin, xMax, yMax of the head table, or a generic box without one. */
export function headBox(font: Uint8Array): number[] {
  const view = new DataView(font.buffer, font.byteOffset, font.byteLength);
  if (font.length >= 12) {
    const tables = view.getUint16(4);
    for (let i = 0; i < tables; i++) {
      const at = 12 + i * 16;
      if (at + 16 > font.length) break;
      if (String.fromCharCode(font[at], font[at + 1], font[at + 2], font[at + 3]) !== "head") continue;
      const offset = view.getUint32(at + 8);
      if (offset + 44 > font.length) break;
      return [36, 38, 40, 42].map((o) => view.getInt16(offset + o));
    }
  }
  return [0, -300, 1000, 1000];
}

export function toUnicodeCMap(gids: readonly number[], texts: ReadonlyMap<number, string>): string {
  const mappings = gids
    .filter((gid) => (texts.get(gid) ?? "") !== "")
    .map((gid) => {
      const text = texts.get(gid) as string;
      let units = "";
      for (let i = 0; i < text.length; i++) units += hex4(text.charCodeAt(i));
      return `<${hex4(gid)}> <${units}>`;
    });
  const blocks: string[] = [];
  for (let i = 0; i < mappings.length; i += 100) {
    const block = mappings.slice(i, i + 100);
    blocks.push(`${block.length} beginbfchar`, ...block, "endbfchar");
  }
  return [
    "/CIDInit /ProcSet findresource begin",
    "12 dict begin",
    "begincmap",
    "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def",
    "/CMapName /Adobe-Identity-UCS def",
    "/CMapType 2 def",
    "1 begincodespacerange",
    "<0000> <FFFF>",
    "endcodespacerange",
    ...blocks,
    "endcmap",
    "CMapName currentdict /CMap defineresource pop",
    "end",
    "end",
  ].join("\n");
}

