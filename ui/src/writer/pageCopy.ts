// Page objects for the output: second uses of a page, pages of inserted files, blank pages.
import { PDFArray, PDFContext, PDFDict, PDFNull, PDFObject, PDFRawStream, PDFRef, PDFStream } from "pdf-lib";
import { dictOf, name, numberArray } from "./objects";

export interface OutputPage {
  readonly ref: PDFRef;
  readonly dict: PDFDict;
}

/**
 * Another page object with the same content. Its annotation dictionaries are copies, so editing
 * them leaves the other use of the page alone; popups and replies among them point at the copies.
 */
export function repeatPage(context: PDFContext, page: PDFDict): OutputPage {
  const dict = page.clone(context);
  const ref = context.register(dict);
  const annots = page.get(name("Annots"));
  const array = annots instanceof PDFRef ? context.lookup(annots) : annots;
  if (!(array instanceof PDFArray)) return { ref, dict };
  const copies = new Map<PDFRef, PDFRef>();
  const out = PDFArray.withContext(context);
  const cloned: PDFDict[] = [];
  for (let i = 0; i < array.size(); i++) {
    const entry = array.get(i);
    const annot = dictOf(context, entry);
    if (!annot) {
      out.push(entry);
      continue;
    }
    const copy = annot.clone(context);
    cloned.push(copy);
    if (entry instanceof PDFRef) {
      const copyRef = context.register(copy);
      copies.set(entry, copyRef);
      out.push(copyRef);
    } else out.push(copy);
  }
  for (const copy of cloned) {
    for (const key of ["Popup", "Parent", "IRT"]) {
      const target = copy.get(name(key));
      const mapped = target instanceof PDFRef ? copies.get(target) : undefined;
      if (mapped) copy.set(name(key), mapped);
    }
    if (copy.has(name("P"))) copy.set(name("P"), ref);
  }
  dict.set(name("Annots"), out);
  return { ref, dict };
}

/** A blank page of the given size with an empty resource dictionary. */
export function blankPage(context: PDFContext, width: number, height: number): OutputPage {
  const dict = context.obj({ Type: "Page", Resources: {} });
  dict.set(name("MediaBox"), numberArray(context, [0, 0, width, height]));
  return { ref: context.register(dict), dict };
}

/**
 * Copies pages of one inserted file into the output with everything they reference, except the
 * file's page tree: references to its tree nodes and to pages not copied become null, references
 * to copied pages point at their copies.
 */
export class SourceCopier {
  private readonly copies = new Map<PDFRef, PDFRef>();
  private readonly queue: [PDFRef, PDFRef][] = [];

  constructor(
    private readonly from: PDFContext,
    private readonly to: PDFContext,
    /** Source page → its (first) output page. */
    private readonly pageTargets: ReadonlyMap<PDFRef, PDFRef>,
    /** Every page and tree node of the source. */
    private readonly treeRefs: ReadonlySet<PDFRef>,
  ) {}

  /** Fills the output page `target` with a copy of the source page `page`. */
  copyPage(page: PDFDict, target: PDFRef): PDFDict {
    const dict = PDFDict.withContext(this.to);
    for (const [key, value] of page.entries()) {
      if (key === name("Parent")) continue;
      dict.set(key, this.copy(value));
    }
    this.to.assign(target, dict);
    this.drain();
    return dict;
  }

  private drain(): void {
    for (let next = this.queue.pop(); next; next = this.queue.pop()) {
      const [source, target] = next;
      const object = this.from.lookup(source);
      this.to.assign(target, object === undefined ? PDFNull : this.copy(object));
    }
  }

  private copy(object: PDFObject): PDFObject {
    if (object instanceof PDFRef) return this.copyRef(object);
    if (object instanceof PDFDict) {
      const dict = PDFDict.withContext(this.to);
      for (const [key, value] of object.entries()) dict.set(key, this.copy(value));
      return dict;
    }
    if (object instanceof PDFArray) {
      const array = PDFArray.withContext(this.to);
      for (let i = 0; i < object.size(); i++) array.push(this.copy(object.get(i)));
      return array;
    }
    if (object instanceof PDFStream) {
      const dict = this.copy(object.dict) as PDFDict;
      return PDFRawStream.of(dict, object instanceof PDFRawStream ? object.contents : object.getContents());
    }
    return object;
  }

  private copyRef(ref: PDFRef): PDFObject {
    const page = this.pageTargets.get(ref);
    if (page) return page;
    if (this.treeRefs.has(ref)) return PDFNull;
    let target = this.copies.get(ref);
    if (!target) {
      target = this.to.nextRef();
      this.copies.set(ref, target);
      this.queue.push([ref, target]);
    }
    return target;
  }
}

