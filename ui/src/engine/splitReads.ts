// Reading one batch of page texts from two openings of a document at once: the first half of the
// pages from the document, the second from its helper, answers in the batch's order.
import type { PageTextsAnswer } from "./pdfjs";

/** The answers for the given 0-based page indices, in their order. */
export type PageTextsReader = (indices: readonly number[]) => Promise<readonly PageTextsAnswer[]>;

/**
 * Reads `indices` through `main`, or half through `main` and half through `helper` when there is
 * one and more than one page; when the helper fails, `main` reads its half too.
 */
export async function readSplit(
  indices: readonly number[],
  main: PageTextsReader,
  helper: PageTextsReader | null,
): Promise<PageTextsAnswer[]> {
  const half = helper && indices.length > 1 ? Math.ceil(indices.length / 2) : indices.length;
  const rest = indices.slice(half);
  const [first, second] = await Promise.all([
    main(indices.slice(0, half)),
    rest.length > 0 ? helper!(rest).catch(() => main(rest)) : [],
  ]);
  return [...first, ...second];
}
