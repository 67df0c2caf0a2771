// Text markup over the page text selection: the selected text of each page becomes rectangles in
// the page's user space, then quads.
import type { EditableDocument } from "../document/editableDocument";
import { mapRect, invertMatrix } from "./matrix";
import { nextMarkupId } from "./ids";
import { quadsFromRects } from "./textQuads";
import type { MarkupItem, Rect } from "./types";
import type { MarkupToolState, TextMarkupTool } from "./toolState";

const TEXT_LAYER = ".page-text";

/** The covered rectangles of every text node inside `range`, in client pixels. */
function textNodeRects(layer: Element, range: Range): DOMRect[] {
  const rects: DOMRect[] = [];
  const walker = layer.ownerDocument.createTreeWalker(layer, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    if (!range.intersectsNode(node)) continue;
    const part = layer.ownerDocument.createRange();
    part.selectNodeContents(node);
    if (node === range.startContainer) part.setStart(node, range.startOffset);
    if (node === range.endContainer) part.setEnd(node, range.endOffset);
    for (const r of part.getClientRects()) if (r.width > 0 && r.height > 0) rects.push(r);
  }
  return rects;
}

/** The selection clipped to one page's text layer. */
function clipTo(layer: Element, range: Range): Range {
  const clipped = layer.ownerDocument.createRange();
  clipped.selectNodeContents(layer);
  if (layer.contains(range.startContainer)) clipped.setStart(range.startContainer, range.startOffset);
  if (layer.contains(range.endContainer)) clipped.setEnd(range.endContainer, range.endOffset);
  return clipped;
}

/**
 * Adds one item of the tool's kind per page the selection covers, all in one step, and clears the
 * selection when that worked. Answers false when there was nothing to mark.
 */
export async function markSelectedText(doc: EditableDocument, tool: TextMarkupTool, settings: MarkupToolState, edit: (additions: { pageId: string; item: MarkupItem }[]) => Promise<boolean>): Promise<boolean> {
  const selection = window.getSelection();
  if (!selection || selection.isCollapsed || selection.rangeCount === 0) return false;
  const range = selection.getRangeAt(0);
  const tiles = [...document.querySelectorAll<HTMLElement>(".page-tile[data-page-id]")];
  const pages: { pageId: string; rects: Rect[]; text: string }[] = [];
  for (const tile of tiles) {
    const layer = tile.querySelector(TEXT_LAYER);
    if (!layer || !range.intersectsNode(layer)) continue;
    const clipped = clipTo(layer, range);
    const box = tile.getBoundingClientRect();
    const entry = doc.pages.find((e) => e.id === tile.dataset.pageId);
    if (!entry || box.width <= 0 || box.height <= 0) continue;
    const size = doc.sizeOf(entry);
    const sx = size.width / box.width;
    const sy = size.height / box.height;
    const view = await doc.transformOf(entry);
    const toUser = invertMatrix(view);
    const rects = textNodeRects(layer, clipped)
      .filter((r) => r.right > box.left && r.left < box.right)
      .map((r) => ({ x: (r.left - box.left) * sx, y: (r.top - box.top) * sy, w: r.width * sx, h: r.height * sy }))
      .filter((r) => r.w > 0.5 && r.h > 0.5)
      .map((r) => mapRect(toUser, r));
    pages.push({ pageId: entry.id, rects, text: clipped.toString().trim() });
  }
  const color = tool === "highlight" ? settings.highlightColor : settings.color;
  const additions = pages.flatMap(({ pageId, rects, text }) => {
    const quads = quadsFromRects(rects);
    if (quads.length === 0) return [];
    const item: MarkupItem = { id: nextMarkupId(), kind: tool, color, opacity: 1, quads, ...(text ? { text } : {}) };
    return [{ pageId, item }];
  });
  if (additions.length === 0) return false;
  const done = await edit(additions);
  if (done) selection.removeAllRanges();
  return done;
}
