// A hand-made Type1 font program for fixtures whose text depends on the font's own encoding.
import { mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { PdfBuilder, buildDocument } from "../../../../tools/fixtures/pdfBuilder.mjs";

/** Type1 encryption (eexec with 55665, charstrings with 4330), four leading zero bytes. */
function encrypt(plain: readonly number[], key: number): Buffer {
  let r = key;
  const out: number[] = [];
  for (const p of [0, 0, 0, 0, ...plain]) {
    const c = p ^ (r >> 8);
    out.push(c);
    r = ((c + r) * 52845 + 22719) & 0xffff;
  }
  return Buffer.from(out);
}

/**
 * A font whose built-in encoding puts /beta at code 97 ("a") and /alpha at 98 ("b"), every glyph
 * empty and half an em wide; `(ab) Tj` in it reads "βα". The PDF gives no /Encoding and no
 * ToUnicode, so only the program's own encoding says what the codes mean.
 */
function swappedFontProgram(): { program: Buffer; lengths: [number, number, number] } {
  // "0 500 hsbw endchar"
  const glyph = encrypt([139, 248, 136, 13, 14], 4330);
  const latin = (s: string) => Buffer.from(s, "latin1");
  const privatePart = Buffer.concat([
    latin(
      "dup /Private 8 dict dup begin /RD{string currentfile exch readstring pop}executeonly def " +
        "/ND{noaccess def}executeonly def /NP{noaccess put}executeonly def /lenIV 4 def " +
        "/MinFeature{16 16}def /password 5839 def /BlueValues [] def /Subrs 0 array ND\n" +
        "2 index /CharStrings 3 dict dup begin\n",
    ),
    ...[".notdef", "alpha", "beta"].flatMap((name) => [latin(`/${name} ${glyph.length} RD `), glyph, latin(" ND\n")]),
    latin("end\nend\nreadonly put\nnoaccess put\ndup/FontName get exch definefont pop\nmark currentfile closefile\n"),
  ]);
  const header = latin(
    "%!PS-AdobeFont-1.0: Swapped 1\n11 dict begin\n/FontName /Swapped def\n/PaintType 0 def\n/FontType 1 def\n" +
      "/FontMatrix [0.001 0 0 0.001 0 0] readonly def\n/FontBBox {0 0 500 700} readonly def\n" +
      "/Encoding 256 array\n0 1 255 {1 index exch /.notdef put} for\ndup 97 /beta put\ndup 98 /alpha put\n" +
      "readonly def\ncurrentdict end\ncurrentfile eexec\n",
  );
  const body = encrypt([...privatePart], 55665);
  const trailer = latin("\n" + `${"0".repeat(64)}\n`.repeat(8) + "cleartomark\n");
  return { program: Buffer.concat([header, body, trailer]), lengths: [header.length, body.length, trailer.length] };
}

/** A one-page document showing `(ab)` in the swapped font; returns its path. */
export function swappedType1File(): string {
  const { program, lengths } = swappedFontProgram();
  const pb = new PdfBuilder();
  const file = pb.stream(`/Length1 ${lengths[0]} /Length2 ${lengths[1]} /Length3 ${lengths[2]}`, program);
  const descriptor = pb.add(
    `<< /Type /FontDescriptor /FontName /Swapped /Flags 32 /FontBBox [0 0 500 700] /ItalicAngle 0 ` +
      `/Ascent 700 /Descent 0 /CapHeight 700 /StemV 80 /FontFile ${file} 0 R >>`,
  );
  const font = pb.add(
    `<< /Type /Font /Subtype /Type1 /BaseFont /Swapped /FirstChar 97 /LastChar 98 /Widths [500 500] ` +
      `/FontDescriptor ${descriptor} 0 R >>`,
  );
  const content = "BT /F1 12 Tf 20 50 Td (ab) Tj ET";
  const pages = [{ size: [200, 100] as [number, number], resources: `/Font << /F1 ${font} 0 R >>`, content }];
  const path = join(mkdtempSync(join(tmpdir(), "korvia-engine-")), "swapped-type1.pdf");
  writeFileSync(path, pb.build(buildDocument(pb, pages).catalog));
  return path;
}
