// Page texts kept for the rest of the session, per document identity, so that a document opened
// again searches at once. Held in memory only: the texts of password-protected or private files
// never reach the disk, and nothing outlives the program. Bounded by an estimate of the memory the
// strings and runs take; whole documents leave, least recently used first.
import type { PageText } from "./types";

/** Budget of the store in estimated bytes. */
export const TEXT_STORE_BUDGET = 64 * 1024 * 1024;

// JavaScript strings take two bytes a character; a run object and an array slot take about this.
const RUN_OVERHEAD = 48;
const PAGE_OVERHEAD = 64;

export function estimatedBytes(text: PageText): number {
  let bytes = PAGE_OVERHEAD + 2 * text.text.length;
  for (const run of text.runs) bytes += RUN_OVERHEAD + 2 * run.str.length;
  return bytes;
}

/** The texts of one document, filled page by page. */
export class DocumentTexts {
  readonly #pages: (PageText | undefined)[];
  #stored = 0;
  #bytes = 0;

  constructor(
    readonly pageCount: number,
    private readonly owner: TextStore,
    readonly key: string,
  ) {
    this.#pages = new Array<PageText | undefined>(pageCount);
  }

  get bytes(): number {
    return this.#bytes;
  }

  get complete(): boolean {
    return this.#stored === this.pageCount;
  }

  /** The stored text of page n (1-based), if any. */
  get(n: number): PageText | undefined {
    return this.#pages[n - 1];
  }

  /** Stores page n's text; false when the store has no room for it (nothing is stored then). */
  put(n: number, text: PageText): boolean {
    if (!Number.isInteger(n) || n < 1 || n > this.pageCount || this.#pages[n - 1]) return true;
    const bytes = estimatedBytes(text);
    if (!this.owner.makeRoom(this, bytes)) return false;
    this.#pages[n - 1] = text;
    this.#stored += 1;
    this.#bytes += bytes;
    return true;
  }
}

export class TextStore {
  /** Insertion order is use order: the first document is the least recently used. */
  readonly #documents = new Map<string, DocumentTexts>();

  constructor(readonly budget: number = TEXT_STORE_BUDGET) {}

  get bytes(): number {
    let sum = 0;
    for (const doc of this.#documents.values()) sum += doc.bytes;
    return sum;
  }

  /**
   * The texts of the document with this identity and page count, made empty when new. A key seen
   * with another page count is a different document and replaces the old entry.
   */
  documentTexts(key: string, pageCount: number): DocumentTexts {
    const known = this.#documents.get(key);
    this.#documents.delete(key);
    const texts = known && known.pageCount === pageCount ? known : new DocumentTexts(pageCount, this, key);
    this.#documents.set(key, texts);
    return texts;
  }

  has(key: string): boolean {
    return this.#documents.has(key);
  }

  /** Drops least recently used documents other than `keep` until `bytes` more fit. */
  makeRoom(keep: DocumentTexts, bytes: number): boolean {
    if (this.#documents.get(keep.key) !== keep) return false;
    let total = this.bytes;
    for (const [key, doc] of this.#documents) {
      if (total + bytes <= this.budget) break;
      if (doc === keep) continue;
      this.#documents.delete(key);
      total -= doc.bytes;
    }
    return total + bytes <= this.budget;
  }
}
