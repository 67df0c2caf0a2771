// Markup written as standard annotations, new or updated in place, each with its appearance.
import { PDFArray, PDFContext, PDFDict, PDFHexString, PDFRef, PDFString } from "pdf-lib";
import type { AnnotationRef, MarkupItem, PageMarkup, Rect, SignatureItem } from "../markup/types";
import { imageAppearance, pathAppearance, pathMargin, textAppearance, type AppearanceStream } from "./appearance";
import type { WriterDeps } from "./deps";
import { SUBSET_FAILED, WriterError } from "./errors";
import type { FontEmbedder } from "./fonts";
import { writeForm, type FormResources } from "./forms";
import type { ImageStamps } from "./images";
import { drawLockedSignatures } from "./lockedSignatures";
import { annotationRef, arrayOf, dictOf, name, number, numberArray } from "./objects";
import { colorComponents, colorText, num } from "./format";

export interface AnnotationContext {
  readonly context: PDFContext;
  readonly timestamp: string;
  readonly deps: WriterDeps;
  readonly fonts: FontEmbedder | null;
  readonly images: ImageStamps;
}

const SUBTYPES: Record<MarkupItem["kind"], string> = {
  highlight: "Highlight",
  underline: "Underline",
  strikeout: "StrikeOut",
  note: "Text",
  freetext: "FreeText",
  square: "Square",
  circle: "Circle",
  line: "Line",
  ink: "Ink",
  signature: "Stamp",
};

function subtypeOf(item: MarkupItem): string {
  return item.kind === "signature" && item.art.type === "ink" ? "Ink" : SUBTYPES[item.kind];
}

/**
 * Writes one page's markup into its /Annots. `refs` are the AnnotationRefs of the page's original
 * /Annots entries by position ("" for direct entries).
 */
export function writePageAnnotations(
  ac: AnnotationContext,
  pageRef: PDFRef,
  page: PDFDict,
  markup: PageMarkup,
  refs: readonly AnnotationRef[],
): void {
  const { context } = ac;
  const locked = markup.items.filter((i): i is SignatureItem => i.kind === "signature" && i.lock);
  const items = markup.items.filter((i) => !(i.kind === "signature" && i.lock));
  const removed = new Set(markup.removed);
  for (const sig of locked) if (sig.origin) removed.add(sig.origin);
  if (locked.length > 0) drawLockedSignatures(ac, page, locked);

  const byOrigin = new Map(items.filter((i) => i.origin).map((i) => [i.origin as string, i]));
  const written = new Set<MarkupItem>();
  const kept: { entry: ReturnType<PDFArray["get"]>; ref: PDFRef | null }[] = [];
  const droppedPopups = new Set<string>();
  const existing = arrayOf(context, page.get(name("Annots")));
  for (let k = 0; k < (existing?.size() ?? 0); k++) {
    const entry = existing!.get(k);
    const r = refs[k] ?? "";
    const dict = dictOf(context, entry);
    if (r !== "" && removed.has(r)) {
      const popup = dict?.get(name("Popup"));
      if (popup instanceof PDFRef) droppedPopups.add(annotationRef(popup));
      continue;
    }
    const item = r !== "" ? byOrigin.get(r) : undefined;
    if (item && dict && !written.has(item)) {
      fillFields(ac, dict, item, pageRef);
      written.add(item);
    }
    kept.push({ entry, ref: entry instanceof PDFRef ? entry : null });
  }
  const annots = PDFArray.withContext(context);
  for (const { entry, ref } of kept) if (!ref || !droppedPopups.has(annotationRef(ref))) annots.push(entry);

  for (const item of items) {
    if (written.has(item)) continue;
    const dict = context.obj({ Type: "Annot", Subtype: subtypeOf(item), F: 4 });
    dict.set(name("NM"), PDFString.of(item.id));
    dict.set(name("CreationDate"), PDFString.of(ac.timestamp));
    const rect = fillFields(ac, dict, item, pageRef);
    const ref = context.register(dict);
    annots.push(ref);
    if (item.kind === "note") annots.push(writePopup(context, dict, ref, pageRef, rect));
  }
  page.set(name("Annots"), annots);
}

function writePopup(context: PDFContext, note: PDFDict, noteRef: PDFRef, pageRef: PDFRef, rect: Rect): PDFRef {
  const x2 = rect.x + rect.w;
  const y2 = rect.y + rect.h;
  const popup = context.obj({ Type: "Annot", Subtype: "Popup", Open: false, F: 28 });
  popup.set(name("Rect"), numberArray(context, [x2 + 4, y2 - 120, x2 + 204, y2]));
  popup.set(name("Parent"), noteRef);
  popup.set(name("P"), pageRef);
  const ref = context.register(popup);
  note.set(name("Popup"), ref);
  return ref;
}

/** The appearance of an unlocked item and the resources its form needs. */
function appearanceOf(ac: AnnotationContext, item: MarkupItem): { ap: AppearanceStream; res: FormResources } | null {
  const { markup, text } = ac.deps;
  const parts = markup.renderParts(item);
  if (item.kind === "freetext" || (item.kind === "signature" && item.art.type === "text")) {
    if (!text || !ac.fonts) throw new WriterError(SUBSET_FAILED);
    const ap = textAppearance(parts, item.rect, text, (p) => markup.boxFrame(p.rect, p.rotation));
    return { ap, res: { fonts: ac.fonts.use(ap.glyphs ?? new Map()) } };
  }
  if (item.kind === "signature" && item.art.type === "image") {
    const part = parts.find((p) => p.type === "image");
    if (!part || part.type !== "image") return null;
    const ap = imageAppearance(part, markup.boxFrame(part.rect, part.rotation));
    return { ap, res: { image: ac.images.of(part.png) } };
  }
  const ap = pathAppearance(parts, pathMargin(item));
  return ap ? { ap, res: {} } : null;
}

const utf16 = (text: string) => PDFHexString.fromText(text);

/** Sets the annotation fields from the item; answers the /Rect written. */
function fillFields(ac: AnnotationContext, dict: PDFDict, item: MarkupItem, pageRef: PDFRef): Rect {
  const { context } = ac;
  const appearance = appearanceOf(ac, item);
  const b = appearance?.ap.bbox ?? ac.deps.markup.boundingBox(item);
  dict.set(name("Rect"), numberArray(context, [b.x, b.y, b.x + b.w, b.y + b.h]));
  dict.set(name("P"), pageRef);
  dict.set(name("M"), PDFString.of(ac.timestamp));
  if (item.kind !== "freetext") dict.set(name("C"), numberArray(context, colorComponents(item.color)));
  if (item.opacity < 1) dict.set(name("CA"), number(item.opacity));
  else dict.delete(name("CA"));
  for (const key of ["BE", "RD", "AS", "IT"]) dict.delete(name(key));
  if ("strokeWidth" in item) setBorder(context, dict, item.strokeWidth);

  switch (item.kind) {
    case "highlight":
    case "underline":
    case "strikeout":
      dict.set(name("QuadPoints"), numberArray(context, item.quads.flat()));
      break;
    case "note":
      dict.set(name("Contents"), utf16(item.text));
      if (!dict.has(name("Name"))) dict.set(name("Name"), name("Comment"));
      break;
    case "freetext":
      dict.set(name("Contents"), utf16(item.text));
      dict.set(name("DA"), PDFString.of(`/Helv ${num(item.fontSize)} Tf ${colorText(item.color)} rg`));
      dict.set(name("DS"), PDFString.of(`font: 'Noto Sans',sans-serif ${num(item.fontSize)}pt; color:${item.color}`));
      setBorder(context, dict, 0);
      for (const key of ["RC", "CL", "LE", "Rotate"]) dict.delete(name(key));
      break;
    case "square":
    case "circle":
      if (item.fill) dict.set(name("IC"), numberArray(context, colorComponents(item.fill)));
      else dict.delete(name("IC"));
      break;
    case "line":
      dict.set(name("L"), numberArray(context, [item.from.x, item.from.y, item.to.x, item.to.y]));
      dict.set(name("LE"), context.obj(item.arrow ? [name("None"), name("OpenArrow")] : [name("None"), name("None")]));
      break;
    case "ink":
      dict.set(name("InkList"), inkList(context, item.strokes));
      break;
    case "signature":
      dict.set(name("Contents"), utf16("Signature"));
      if (item.art.type === "ink") {
        const art = item.art;
        const frame = ac.deps.markup.boxFrame(item.rect, item.rotation ?? 0);
        const sx = art.w === 0 ? 1 : frame.W / art.w;
        const sy = art.h === 0 ? 1 : frame.H / art.h;
        const [a, bb, c, d, e, f] = frame.toUser;
        const strokes = art.strokes.map((stroke) =>
          stroke.map((p) => {
            const x = p.x * sx;
            const y = frame.H - p.y * sy;
            return { x: a * x + c * y + e, y: bb * x + d * y + f };
          }),
        );
        dict.set(name("InkList"), inkList(context, strokes));
        setBorder(context, dict, art.strokeWidth * Math.min(sx, sy));
      }
      break;
  }
  if (appearance) dict.set(name("AP"), context.obj({ N: writeForm(context, appearance.ap, appearance.res) }));
  return b;
}

function setBorder(context: PDFContext, dict: PDFDict, width: number): void {
  const bs = context.obj({ Type: "Border" });
  bs.set(name("W"), number(width));
  bs.set(name("S"), name("S"));
  dict.set(name("BS"), bs);
  dict.delete(name("Border"));
}

function inkList(context: PDFContext, strokes: readonly (readonly { x: number; y: number }[])[]): PDFArray {
  const list = PDFArray.withContext(context);
  for (const stroke of strokes) list.push(numberArray(context, stroke.flatMap((p) => [p.x, p.y])));
  return list;
}

