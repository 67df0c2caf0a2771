// The main file's outline shown against the edited page list.
import type { OutlineNode } from "../engine/types";
import { MAIN_SOURCE, type PageList } from "./pageRef";

/**
 * Maps each node's main-file page number to the position of the first entry showing that page;
 * pages no longer in the list, and unresolved destinations, map to null.
 */
export function remapOutline(
  outline: readonly OutlineNode[],
  list: PageList,
): readonly OutlineNode[] {
  const positions = new Map<number, number>();
  list.forEach((entry, i) => {
    if (entry.kind === "source" && entry.source === MAIN_SOURCE && !positions.has(entry.index)) {
      positions.set(entry.index, i + 1);
    }
  });
  const mapNodes = (nodes: readonly OutlineNode[]): OutlineNode[] =>
    nodes.map((node) => ({
      title: node.title,
      page: node.page === null ? null : (positions.get(node.page - 1) ?? null),
      children: mapNodes(node.children),
    }));
  return mapNodes(outline);
}
