// Page entries: the elements of a document's page list. Entries are immutable and shared between
// the lists of the history, so an entry's identity tells whether a page changed.
import { quarterTurn } from "../markup/matrix";
import type { PageMarkup, Rotation } from "../markup/types";

interface PageRefBase {
  /** "p" and a counter shared by the whole UI; never reused. */
  readonly id: string;
  /** Extra clockwise rotation added to the page's own /Rotate. */
  readonly rotation: Rotation;
  readonly markup?: PageMarkup;
}

export interface SourcePageRef extends PageRefBase {
  readonly kind: "source";
  /** Source id: "main" or "src" and a counter. */
  readonly source: string;
  /** 0-based page index in that source. */
  readonly index: number;
}

export interface BlankPageRef extends PageRefBase {
  readonly kind: "blank";
  /** Size in points, before the entry's rotation. */
  readonly width: number;
  readonly height: number;
}

export type PageRef = SourcePageRef | BlankPageRef;
export type PageList = readonly PageRef[];

export const MAIN_SOURCE = "main";

let pageCounter = 0;

export function nextPageId(): string {
  pageCounter += 1;
  return `p${pageCounter}`;
}

/** One rotation-free, markup-free entry per page of a source, in file order. */
export function sourceEntries(source: string, pageCount: number): PageRef[] {
  const entries: PageRef[] = [];
  for (let index = 0; index < pageCount; index++) {
    entries.push({ kind: "source", id: nextPageId(), source, index, rotation: 0 });
  }
  return entries;
}

export function blankEntry(width: number, height: number): BlankPageRef {
  return { kind: "blank", id: nextPageId(), width, height, rotation: 0 };
}

/** Rounds to the nearest multiple of 90 and reduces to 0..270. */
export const normaliseRotation: (degrees: number) => Rotation = quarterTurn;

/** True when the entry is displayed with width and height exchanged. */
export function isQuarterTurned(rotation: number): boolean {
  return normaliseRotation(rotation) % 180 === 90;
}
