// Small PDF files for writer tests, made with the fixture generator's builder.
import { PdfBuilder, buildDocument, literal, type FixturePage } from "../../../../tools/fixtures/pdfBuilder.mjs";

const HELVETICA = "/F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>";

export const textPage = (text: string, size: [number, number] = [300, 400], extra = ""): FixturePage => ({
  size,
  content: `BT /F1 12 Tf 20 ${size[1] - 40} Td ${literal(text)} Tj ET`,
  resources: `/Font << ${HELVETICA} >>`,
  extra,
});

/** Pages named "Page 1" … "Page n". */
export function pagesPdf(n: number, extra: (i: number) => string = () => ""): Uint8Array {
  const pb = new PdfBuilder();
  const { catalog } = buildDocument(pb, Array.from({ length: n }, (_, i) => textPage(`Page ${i + 1}`, [300, 400], extra(i))));
  return pb.build(catalog);
}

/**
 * Five pages with an outline (X → page 2; Y → page 2 with child Z → page 5; W → page 1),
 * a /Dests entry and a name tree entry for pages 2 and 3, links on page 1 to pages 2 and 3, and
 * form fields with widgets on pages 1 and 2.
 */
export function structuredPdf(): Uint8Array {
  const pb = new PdfBuilder();
  const pageRefs = [1, 2, 3, 4, 5].map(() => pb.reserve());
  const r = (i: number) => `${pageRefs[i - 1]} 0 R`;
  const outlines = pb.reserve();
  const [w, x, y, z] = [pb.reserve(), pb.reserve(), pb.reserve(), pb.reserve()];
  pb.set(w, `<< /Title (W) /Parent ${outlines} 0 R /Next ${x} 0 R /Dest [${r(1)} /Fit] >>`);
  pb.set(x, `<< /Title (X) /Parent ${outlines} 0 R /Prev ${w} 0 R /Next ${y} 0 R /A << /S /GoTo /D (two) >> >>`);
  pb.set(y, `<< /Title (Y) /Parent ${outlines} 0 R /Prev ${x} 0 R /Dest [${r(2)} /Fit] /First ${z} 0 R /Last ${z} 0 R /Count 1 >>`);
  pb.set(z, `<< /Title (Z) /Parent ${y} 0 R /Dest [${r(5)} /Fit] >>`);
  pb.set(outlines, `<< /Type /Outlines /First ${w} 0 R /Last ${y} 0 R /Count 4 >>`);
  const names = pb.add(`<< /Names [(three) [${r(3)} /Fit] (two) [${r(2)} /Fit]] >>`);
  const link2 = pb.add(`<< /Type /Annot /Subtype /Link /Rect [10 10 50 50] /Dest [${r(2)} /Fit] >>`);
  const link3 = pb.add(`<< /Type /Annot /Subtype /Link /Rect [60 10 90 50] /A << /S /GoTo /D /named3 >> >>`);
  const field1 = pb.add(`<< /Type /Annot /Subtype /Widget /FT /Tx /T (one) /Rect [100 100 200 120] /P ${r(1)} >>`);
  const field2 = pb.add(`<< /Type /Annot /Subtype /Widget /FT /Tx /T (two) /Rect [100 100 200 120] /P ${r(2)} >>`);
  const pages = [1, 2, 3, 4, 5].map((i) => textPage(`Page ${i}`));
  pages[0].annots = [link2, link3, field1];
  pages[1].annots = [field2];
  const { catalog } = buildDocument(pb, pages, {
    pageRefs,
    catalogExtra:
      `/Outlines ${outlines} 0 R /Names << /Dests ${names} 0 R >> /Dests << /named2 [${r(2)} /Fit] /named3 [${r(3)} /Fit] >> ` +
      `/AcroForm << /Fields [${field1} 0 R ${field2} 0 R] >>`,
  });
  return pb.build(catalog, `/Info ${pb.add(`<< /Title (Structured) >>`)} 0 R /ID [<00112233445566778899aabbccddeeff> <00112233445566778899aabbccddeeff>]`);
}

/** One page with a note annotation (object `noteRef`) that has a popup, plus a square. */
export function annotatedPdf(): { bytes: Uint8Array; noteRef: string; squareRef: string } {
  const pb = new PdfBuilder();
  const pageRef = pb.reserve();
  const note = pb.reserve();
  const popup = pb.add(`<< /Type /Annot /Subtype /Popup /Rect [250 300 400 400] /Parent ${note} 0 R >>`);
  pb.set(note, `<< /Type /Annot /Subtype /Text /Rect [200 350 220 370] /Contents (old note) /Popup ${popup} 0 R /P ${pageRef} 0 R >>`);
  const square = pb.add(`<< /Type /Annot /Subtype /Square /Rect [20 20 120 80] /C [1 0 0] /BE << /S /C >> >>`);
  const page = textPage("Annotated");
  page.annots = [note, popup, square];
  const { catalog } = buildDocument(pb, [page], { pageRefs: [pageRef] });
  return { bytes: pb.build(catalog), noteRef: `${note}R`, squareRef: `${square}R` };
}

/** A page tree two levels deep whose root carries /MediaBox, /Rotate and shared /Resources. */
export function nestedTreePdf(): Uint8Array {
  const pb = new PdfBuilder();
  const root = pb.reserve();
  const mid = pb.reserve();
  const content = (t: string) => pb.stream("", `BT /F1 12 Tf 20 300 Td (${t}) Tj ET`);
  const p1 = pb.add(`<< /Type /Page /Parent ${mid} 0 R /Contents ${content("Nested 1")} 0 R >>`);
  const p2 = pb.add(`<< /Type /Page /Parent ${mid} 0 R /Contents ${content("Nested 2")} 0 R /MediaBox [0 0 200 500] >>`);
  pb.set(mid, `<< /Type /Pages /Parent ${root} 0 R /Kids [${p1} 0 R ${p2} 0 R] /Count 2 /Rotate 90 >>`);
  pb.set(root, `<< /Type /Pages /Kids [${mid} 0 R] /Count 2 /MediaBox [0 0 300 400] /Resources << /Font << ${HELVETICA} >> >> >>`);
  return pb.build(pb.add(`<< /Type /Catalog /Pages ${root} 0 R >>`));
}

/** A form with a signed field "Approval" (its /V a signature dictionary) and an unsigned one. */
export function signedPdf(): Uint8Array {
  const pb = new PdfBuilder();
  const pageRef = pb.reserve();
  const sig = pb.add(`<< /Type /Sig /Filter /Adobe.PPKLite /SubFilter /adbe.pkcs7.detached /Contents <00> /ByteRange [0 0 0 0] >>`);
  const signed = pb.add(`<< /Type /Annot /Subtype /Widget /FT /Sig /T (Approval) /V ${sig} 0 R /Rect [0 0 0 0] /P ${pageRef} 0 R >>`);
  const empty = pb.add(`<< /Type /Annot /Subtype /Widget /FT /Sig /T (Later) /V null /Rect [0 0 0 0] /P ${pageRef} 0 R >>`);
  const kid = pb.reserve();
  const parent = pb.add(`<< /FT /Sig /T (Group) /Kids [${kid} 0 R] >>`);
  pb.set(kid, `<< /Type /Annot /Subtype /Widget /Parent ${parent} 0 R /T (Inner) /V ${sig} 0 R /Rect [0 0 0 0] /P ${pageRef} 0 R >>`);
  const page = textPage("Signed");
  page.annots = [signed, empty, kid];
  const { catalog } = buildDocument(pb, [page], { pageRefs: [pageRef], catalogExtra: `/AcroForm << /Fields [${signed} 0 R ${empty} 0 R ${parent} 0 R] /SigFlags 3 >>` });
  return pb.build(catalog);
}
