// Repairs what pointed at pages that are no longer in the file: form fields, outline items, links,
// named destinations, and any other reference to them.
import { PDFArray, PDFContext, PDFDict, PDFHexString, PDFName, PDFNull, PDFObject, PDFRef, PDFStream, PDFString } from "pdf-lib";
import { arrayOf, dictOf, name, numberOf } from "./objects";

type Removed = ReadonlySet<PDFRef>;

const textOf = (o: PDFObject | undefined): string | null =>
  o instanceof PDFString || o instanceof PDFHexString ? o.decodeText() : o instanceof PDFName ? o.decodeText() : null;

/** The catalog's named destinations: the /Dests dictionary and the /Names /Dests tree. */
export class NamedDestinations {
  private readonly context: PDFContext;
  private readonly catalog: PDFDict | null;

  constructor(context: PDFContext) {
    this.context = context;
    this.catalog = dictOf(context, context.trailerInfo.Root);
  }

  private get destsDict(): PDFDict | null {
    return dictOf(this.context, this.catalog?.get(name("Dests")));
  }

  private get treeRoot(): PDFDict | null {
    return dictOf(this.context, dictOf(this.context, this.catalog?.get(name("Names")))?.get(name("Dests")));
  }

  lookup(key: string): PDFObject | undefined {
    const fromDict = this.destsDict?.get(name(key));
    if (fromDict !== undefined) return fromDict;
    let found: PDFObject | undefined;
    this.eachLeaf((names) => {
      for (let i = 0; i + 1 < names.size() && found === undefined; i += 2) if (textOf(names.get(i)) === key) found = names.get(i + 1);
    });
    return found;
  }

  prune(targetOf: (dest: PDFObject | undefined) => PDFRef | null, removed: Removed): void {
    const dict = this.destsDict;
    if (dict) for (const [key, value] of dict.entries()) if (inRemoved(targetOf(value), removed)) dict.delete(key);
    this.eachLeaf((names, leaf) => {
      const kept = PDFArray.withContext(this.context);
      for (let i = 0; i + 1 < names.size(); i += 2) {
        if (inRemoved(targetOf(names.get(i + 1)), removed)) continue;
        kept.push(names.get(i));
        kept.push(names.get(i + 1));
      }
      if (kept.size() !== names.size()) leaf.set(name("Names"), kept);
    });
  }

  private eachLeaf(visit: (names: PDFArray, leaf: PDFDict) => void): void {
    const seen = new Set<PDFDict>();
    const walk = (node: PDFDict | null) => {
      if (!node || seen.has(node)) return;
      seen.add(node);
      const names = arrayOf(this.context, node.get(name("Names")));
      if (names) visit(names, node);
      const kids = arrayOf(this.context, node.get(name("Kids")));
      for (let i = 0; i < (kids?.size() ?? 0); i++) walk(dictOf(this.context, kids!.get(i)));
    };
    walk(this.treeRoot);
  }
}

const inRemoved = (ref: PDFRef | null, removed: Removed) => ref !== null && removed.has(ref);

/** The page a destination points at: names are looked up, dictionaries give their /D. */
export function destinationTarget(context: PDFContext, dests: NamedDestinations, dest: PDFObject | undefined, depth = 0): PDFRef | null {
  if (dest === undefined || depth > 8) return null;
  const resolved = dest instanceof PDFRef ? context.lookup(dest) : dest;
  const key = textOf(resolved);
  if (key !== null) return destinationTarget(context, dests, dests.lookup(key), depth + 1);
  if (resolved instanceof PDFDict) return destinationTarget(context, dests, resolved.get(name("D")), depth + 1);
  if (resolved instanceof PDFArray && resolved.size() > 0) {
    const first = resolved.get(0);
    return first instanceof PDFRef ? first : null;
  }
  return null;
}

/** The target page of an outline item or link: its /Dest, or its GoTo action's /D. */
function itemTarget(context: PDFContext, dests: NamedDestinations, dict: PDFDict): PDFRef | null {
  if (dict.has(name("Dest"))) return destinationTarget(context, dests, dict.get(name("Dest")));
  const action = dictOf(context, dict.get(name("A")));
  const s = action?.get(name("S"));
  if (action && s instanceof PDFName && s.asString() === "/GoTo") return destinationTarget(context, dests, action.get(name("D")));
  return null;
}

/**
 * `removed`: the main file's pages that are not output pages. `kept`: the output pages.
 * `annotationRefs`: the annotation references on the output pages.
 */
export function pruneRemovedPages(context: PDFContext, removed: Removed, kept: readonly PDFDict[], annotationRefs: ReadonlySet<PDFRef>): void {
  const catalog = dictOf(context, context.trailerInfo.Root);
  if (!catalog) return;
  const dests = new NamedDestinations(context);
  pruneFields(context, catalog, annotationRefs);
  pruneOutline(context, catalog, dests, removed);
  for (const page of kept) pruneLinks(context, page, dests, removed);
  dests.prune((d) => destinationTarget(context, dests, d), removed);
  nullReferences(context, removed);
}

function pruneFields(context: PDFContext, catalog: PDFDict, annots: ReadonlySet<PDFRef>): void {
  const form = dictOf(context, catalog.get(name("AcroForm")));
  const fields = arrayOf(context, form?.get(name("Fields")));
  if (!form || !fields) return;
  const seen = new Set<PDFDict>();
  const stays = (entry: PDFObject): boolean => {
    const field = dictOf(context, entry);
    if (!field || seen.has(field)) return true;
    seen.add(field);
    const kids = arrayOf(context, field.get(name("Kids")));
    if (kids && kids.size() > 0) {
      const keptKids = PDFArray.withContext(context);
      for (let i = 0; i < kids.size(); i++) if (stays(kids.get(i))) keptKids.push(kids.get(i));
      if (keptKids.size() !== kids.size()) field.set(name("Kids"), keptKids);
      return keptKids.size() > 0;
    }
    const subtype = field.get(name("Subtype"));
    const widget = subtype instanceof PDFName && subtype.asString() === "/Widget";
    return !widget || (entry instanceof PDFRef && annots.has(entry));
  };
  const kept = PDFArray.withContext(context);
  for (let i = 0; i < fields.size(); i++) if (stays(fields.get(i))) kept.push(fields.get(i));
  form.set(name("Fields"), kept);
}

interface OutlineNode {
  readonly ref: PDFRef;
  readonly dict: PDFDict;
  readonly open: boolean;
  readonly children: OutlineNode[];
}

function pruneOutline(context: PDFContext, catalog: PDFDict, dests: NamedDestinations, removed: Removed): void {
  const rootRef = catalog.get(name("Outlines"));
  const root = dictOf(context, rootRef);
  if (!root) return;
  const seen = new Set<PDFRef>();
  // Reads one level, pruning below first so an item knows whether children remain.
  const level = (parent: PDFDict): OutlineNode[] => {
    const nodes: OutlineNode[] = [];
    let next = parent.get(name("First"));
    while (next instanceof PDFRef && !seen.has(next)) {
      seen.add(next);
      const dict = dictOf(context, next);
      if (!dict) break;
      const children = level(dict);
      const count = numberOf(context, dict.get(name("Count")));
      const node: OutlineNode = { ref: next, dict, open: count !== null && count > 0, children };
      const target = itemTarget(context, dests, dict);
      next = dict.get(name("Next"));
      if (target && removed.has(target)) {
        if (children.length === 0) continue;
        dict.delete(name("Dest"));
        dict.delete(name("A"));
      }
      nodes.push(node);
    }
    return nodes;
  };
  const relink = (parentRef: PDFObject, parent: PDFDict, nodes: readonly OutlineNode[]) => {
    if (nodes.length === 0) {
      for (const key of ["First", "Last", "Count"]) parent.delete(name(key));
      return;
    }
    parent.set(name("First"), nodes[0].ref);
    parent.set(name("Last"), nodes[nodes.length - 1].ref);
    nodes.forEach((node, i) => {
      node.dict.set(name("Parent"), parentRef);
      if (i > 0) node.dict.set(name("Prev"), nodes[i - 1].ref);
      else node.dict.delete(name("Prev"));
      if (i < nodes.length - 1) node.dict.set(name("Next"), nodes[i + 1].ref);
      else node.dict.delete(name("Next"));
      relink(node.ref, node.dict, node.children);
      const below = visibleBelow(node);
      if (below > 0) node.dict.set(name("Count"), context.obj(node.open ? below : -below));
      else node.dict.delete(name("Count"));
    });
  };
  const top = level(root);
  relink(rootRef as PDFObject, root, top);
  const visible = top.reduce((sum, n) => sum + 1 + (n.open ? visibleBelow(n) : 0), 0);
  if (visible > 0) root.set(name("Count"), context.obj(visible));
  else root.delete(name("Count"));
}

/** Items shown below a node when it is open. */
function visibleBelow(node: OutlineNode): number {
  return node.children.reduce((sum, c) => sum + 1 + (c.open ? visibleBelow(c) : 0), 0);
}

function pruneLinks(context: PDFContext, page: PDFDict, dests: NamedDestinations, removed: Removed): void {
  const annots = arrayOf(context, page.get(name("Annots")));
  if (!annots) return;
  const kept = PDFArray.withContext(context);
  for (let i = 0; i < annots.size(); i++) {
    const annot = dictOf(context, annots.get(i));
    const subtype = annot?.get(name("Subtype"));
    const link = subtype instanceof PDFName && subtype.asString() === "/Link";
    if (annot && link && inRemoved(itemTarget(context, dests, annot), removed)) continue;
    kept.push(annots.get(i));
  }
  if (kept.size() !== annots.size()) page.set(name("Annots"), kept);
}

/** Every remaining reference to a removed page becomes null, except inside those pages. */
function nullReferences(context: PDFContext, removed: Removed): void {
  const fix = (object: PDFObject): void => {
    if (object instanceof PDFDict) {
      for (const [key, value] of object.entries()) {
        if (value instanceof PDFRef && removed.has(value)) object.set(key, PDFNull);
        else fix(value);
      }
    } else if (object instanceof PDFArray) {
      for (let i = 0; i < object.size(); i++) {
        const value = object.get(i);
        if (value instanceof PDFRef && removed.has(value)) object.set(i, PDFNull);
        else fix(value);
      }
    } else if (object instanceof PDFStream) fix(object.dict);
  };
  for (const [ref, object] of context.enumerateIndirectObjects()) if (!removed.has(ref)) fix(object);
}
