// Locked signatures become part of the page's own drawing.
import { PDFArray, PDFDict, PDFRef, PDFStream } from "pdf-lib";
import type { SignatureItem } from "../markup/types";
import type { AnnotationContext } from "./annotations";
import { imageAppearance, outlineAppearance, pathAppearance, type AppearanceStream } from "./appearance";
import { SUBSET_FAILED, WriterError } from "./errors";
import { needsForm, writeForm } from "./forms";
import { dictOf, name } from "./objects";

function lockedAppearance(ac: AnnotationContext, item: SignatureItem): { ap: AppearanceStream; image?: PDFRef } | null {
  const { markup, text } = ac.deps;
  const parts = markup.renderParts(item);
  if (item.art.type === "image") {
    const part = parts.find((p) => p.type === "image");
    if (!part || part.type !== "image") return null;
    return { ap: imageAppearance(part, markup.boxFrame(part.rect, part.rotation)), image: ac.images.of(part.png) };
  }
  if (item.art.type === "text") {
    const part = parts.find((p) => p.type === "text");
    if (!part || part.type !== "text") return null;
    if (!text) throw new WriterError(SUBSET_FAILED);
    const ap = outlineAppearance(part, text.outlinePath(part));
    return ap && { ap };
  }
  const ap = pathAppearance(parts, 1);
  return ap && { ap };
}

export function drawLockedSignatures(ac: AnnotationContext, page: PDFDict, items: readonly SignatureItem[]): void {
  const { context } = ac;
  let resources = dictOf(context, page.get(name("Resources")));
  if (!resources) {
    resources = context.obj({});
    page.set(name("Resources"), resources);
  }
  let xobjects = dictOf(context, resources.get(name("XObject")));
  if (!xobjects) {
    xobjects = context.obj({});
    resources.set(name("XObject"), xobjects);
  }
  const texts: string[] = [];
  for (const item of items) {
    const found = lockedAppearance(ac, item);
    if (!found) continue;
    if (!needsForm(found.ap)) {
      texts.push(found.ap.content);
      continue;
    }
    let n = 0;
    while (xobjects.has(name(`KVSig${n}`))) n++;
    xobjects.set(name(`KVSig${n}`), writeForm(context, found.ap, { image: found.image }));
    texts.push(`/KVSig${n} Do`);
  }
  if (texts.length === 0) return;
  const before = context.register(context.flateStream("q\n", {}));
  const after = context.register(context.flateStream(`Q\nq\n${texts.join("\n")}\nQ\n`, {}));
  const contents = PDFArray.withContext(context);
  contents.push(before);
  const existing = page.get(name("Contents"));
  const resolved = existing instanceof PDFRef ? context.lookup(existing) : existing;
  if (resolved instanceof PDFArray) for (let i = 0; i < resolved.size(); i++) contents.push(resolved.get(i));
  else if (resolved instanceof PDFStream && existing) contents.push(existing);
  contents.push(after);
  page.set(name("Contents"), contents);
}
