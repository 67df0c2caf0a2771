// Find-in-document over the edited page list: the matcher run page by page, results reported as
// each page is done.
import type { PageText } from "../engine/types";
import { createMatcher } from "./matcher";

/** A match in the text of a page of the edited list: 1-based page, UTF-16 offsets, end exclusive. */
export interface SearchMatch {
  readonly page: number;
  readonly start: number;
  readonly end: number;
}

export interface SearchOptions {
  readonly caseSensitive?: boolean;
  readonly signal?: AbortSignal;
  /** Called once a page was searched, with that page's matches and the number of pages. */
  readonly onPageResults?: (page: number, matches: readonly SearchMatch[], pageCount: number) => void;
}

/**
 * Searches `pageCount` pages in order through `textOf`; a page whose text fails is skipped.
 * Throws an AbortError once the signal is raised.
 */
export async function searchPages(
  pageCount: number,
  textOf: (page: number) => Promise<PageText>,
  query: string,
  options: SearchOptions = {},
): Promise<readonly SearchMatch[]> {
  const match = createMatcher(query, options.caseSensitive ?? false);
  const all: SearchMatch[] = [];
  for (let page = 1; page <= pageCount; page++) {
    if (options.signal?.aborted) throw new DOMException("Search aborted", "AbortError");
    let text: PageText;
    try {
      text = await textOf(page);
    } catch {
      continue;
    }
    const hits = match(text.text).map((hit) => ({ page, start: hit.start, end: hit.end }));
    all.push(...hits);
    options.onPageResults?.(page, hits, pageCount);
  }
  return all;
}
