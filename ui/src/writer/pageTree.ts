// Reading a page tree: the leaves in order, with inherited entries copied into each page.
import { PDFContext, PDFDict, PDFName, PDFRef } from "pdf-lib";
import type { AnnotationRef } from "../markup/types";
import { UNSUPPORTED_PAGE_TREE, WriterError } from "./errors";
import { annotationRef, arrayOf, dictOf, name } from "./objects";

export const INHERITABLE = ["Resources", "MediaBox", "CropBox", "Rotate"] as const;

export interface PageLeaf {
  readonly ref: PDFRef;
  readonly dict: PDFDict;
}

/** The catalog's /Pages reference; anything else is a page tree this writer cannot rebuild. */
export function pagesRoot(context: PDFContext): { ref: PDFRef; dict: PDFDict } {
  const catalog = dictOf(context, context.trailerInfo.Root);
  const ref = catalog?.get(name("Pages"));
  const dict = ref instanceof PDFRef ? dictOf(context, ref) : null;
  if (!(ref instanceof PDFRef) || !dict) throw new WriterError(UNSUPPORTED_PAGE_TREE);
  return { ref, dict };
}

/**
 * The pages in order; each page receives the inheritable entries of its ancestors that it lacks.
 * Nodes met twice are walked once.
 */
export function collectPages(context: PDFContext, nodes?: Set<PDFRef>): PageLeaf[] {
  const root = pagesRoot(context);
  const leaves: PageLeaf[] = [];
  const seen = new Set<PDFRef>();
  const walk = (ref: PDFRef, dict: PDFDict, inherited: ReadonlyMap<string, ReturnType<PDFDict["get"]>>) => {
    const here = new Map(inherited);
    for (const key of INHERITABLE) {
      const value = dict.get(name(key));
      if (value !== undefined) here.set(key, value);
    }
    const kids = arrayOf(context, dict.get(name("Kids")));
    const type = dict.get(name("Type"));
    if (kids && !(type instanceof PDFName && type.asString() === "/Page")) {
      nodes?.add(ref);
      for (let i = 0; i < kids.size(); i++) {
        const kid = kids.get(i);
        const kidDict = kid instanceof PDFRef ? dictOf(context, kid) : null;
        if (!(kid instanceof PDFRef) || !kidDict || seen.has(kid)) continue;
        seen.add(kid);
        walk(kid, kidDict, here);
      }
      return;
    }
    for (const [key, value] of here) if (value !== undefined && !dict.has(name(key))) dict.set(name(key), value);
    leaves.push({ ref, dict });
  };
  seen.add(root.ref);
  walk(root.ref, root.dict, new Map());
  return leaves;
}

/** The AnnotationRefs of a page's /Annots by position; "" for direct entries. */
export function annotationRefs(context: PDFContext, page: PDFDict): AnnotationRef[] {
  const annots = arrayOf(context, page.get(name("Annots")));
  const refs: AnnotationRef[] = [];
  for (let i = 0; i < (annots?.size() ?? 0); i++) {
    const entry = annots!.get(i);
    refs.push(entry instanceof PDFRef ? annotationRef(entry) : "");
  }
  return refs;
}

