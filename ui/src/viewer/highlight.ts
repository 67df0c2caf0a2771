// Search highlights in a page's text overlay. Each overlay element shows one text run (its string
// plus the space that follows it, if any); the parts of it covered by matches are split out into
// "hl" elements, and removing the highlights puts the element's original nodes back untouched.
import "./highlight.css";

/** The part of a page's text that one overlay element shows. */
export interface HighlightRun {
  readonly str: string;
  /** Offset of `str` in the page text. */
  readonly start: number;
}

export interface HighlightMatch {
  readonly start: number;
  readonly end: number;
}

/** A highlighted piece of one element's text: offsets within that element, end exclusive. */
export interface ElementRange {
  readonly from: number;
  readonly to: number;
  /** Index of the match (in the page's list) the piece belongs to. */
  readonly match: number;
}

/**
 * The pieces to highlight, per run index. `lengthOf(i)` is the length of run i's element text,
 * which may extend past `str` by the space that follows the run. Within an element the pieces are
 * ordered by start, and a piece that begins before the end of the previous one is left out.
 */
export function highlightRanges(
  runs: readonly HighlightRun[],
  matches: readonly HighlightMatch[],
  lengthOf: (run: number) => number = (run) => runs[run].str.length,
): Map<number, ElementRange[]> {
  const order = runs
    .map((_, i) => i)
    .filter((i) => lengthOf(i) > 0)
    .sort((a, b) => runs[a].start - runs[b].start || a - b);
  const endOf = (i: number): number => runs[i].start + lengthOf(i);

  const perRun = new Map<number, ElementRange[]>();
  matches.forEach((m, matchIndex) => {
    // First run (in text order) that ends after the match starts.
    let lo = 0;
    let hi = order.length;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (endOf(order[mid]) <= m.start) lo = mid + 1;
      else hi = mid;
    }
    for (let k = lo; k < order.length && runs[order[k]].start < m.end; k++) {
      const run = order[k];
      const from = Math.max(m.start, runs[run].start) - runs[run].start;
      const to = Math.min(m.end, endOf(run)) - runs[run].start;
      if (to <= from) continue;
      const list = perRun.get(run) ?? [];
      list.push({ from, to, match: matchIndex });
      perRun.set(run, list);
    }
  });

  for (const [run, list] of perRun) {
    list.sort((a, b) => a.from - b.from || a.match - b.match);
    const kept: ElementRange[] = [];
    for (const range of list) {
      const previous = kept[kept.length - 1];
      if (previous !== undefined && range.from < previous.to) continue;
      kept.push(range);
    }
    perRun.set(run, kept);
  }
  return perRun;
}

export interface AppliedHighlights {
  /** The first highlight element of the current match, when it is on this page. */
  readonly current: HTMLElement | null;
  /** Every highlight element, in run order. */
  readonly elements: readonly HTMLElement[];
  /** Restores every element this application split, exactly as it was before. */
  remove(): void;
}

// The original child nodes of every element that is split at the moment.
const originals = new WeakMap<HTMLElement, Node[]>();

function restore(element: HTMLElement, nodes: Node[]): void {
  if (originals.get(element) !== nodes) return;
  element.replaceChildren(...nodes);
  originals.delete(element);
}

/**
 * Splits the overlay elements covered by `matches` (offsets in the page text). `runElements` is
 * indexed like `runs`; runs without an element are left alone. `current` is the index of the
 * current match within `matches`, −1 when it is on another page.
 */
export function applySearchHighlights(
  runs: readonly HighlightRun[],
  runElements: readonly (HTMLElement | undefined)[],
  matches: readonly HighlightMatch[],
  current: number,
): AppliedHighlights {
  const texts = runs.map((_, i) => {
    const element = runElements[i];
    if (element === undefined) return "";
    const saved = originals.get(element);
    if (saved !== undefined) restore(element, saved);
    return element.textContent ?? "";
  });
  const ranges = highlightRanges(runs, matches, (i) => texts[i].length);

  const restorers: (() => void)[] = [];
  const elements: HTMLElement[] = [];
  let currentElement: HTMLElement | null = null;
  let currentStart = Infinity;
  for (const [run, list] of [...ranges].sort((a, b) => a[0] - b[0])) {
    const element = runElements[run] as HTMLElement;
    const text = texts[run];
    const doc = element.ownerDocument;
    const pieces: Node[] = [];
    let at = 0;
    for (const range of list) {
      if (range.from > at) pieces.push(doc.createTextNode(text.slice(at, range.from)));
      const mark = doc.createElement("span");
      mark.className = range.match === current ? "hl current" : "hl";
      mark.textContent = text.slice(range.from, range.to);
      pieces.push(mark);
      elements.push(mark);
      const start = runs[run].start + range.from;
      if (range.match === current && start < currentStart) {
        currentStart = start;
        currentElement = mark;
      }
      at = range.to;
    }
    if (at < text.length) pieces.push(doc.createTextNode(text.slice(at)));

    const saved = Array.from(element.childNodes);
    originals.set(element, saved);
    element.replaceChildren(...pieces);
    restorers.push(() => restore(element, saved));
  }

  return {
    current: currentElement,
    elements,
    remove: () => {
      for (const undo of restorers) undo();
    },
  };
}
