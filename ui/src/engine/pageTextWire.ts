// A page's text as it crosses from a worker to the page: the text and, per run, its start and
// length in one typed array, instead of one object per run. A run's string is nearly always the
// part of the text it starts; one that is not (none is known) travels as a string of its own.
import type { PageText, TextRun } from "./types";

export interface WirePageText {
  readonly text: string;
  /** Per run: its start, then its length, or −1 for a run whose string is in `others`. */
  readonly runs: Int32Array;
  /** The strings of the runs marked −1, in run order. */
  readonly others: readonly string[];
}

export function toWire(pageText: PageText): WirePageText {
  const { text, runs } = pageText;
  const packed = new Int32Array(2 * runs.length);
  const others: string[] = [];
  runs.forEach((run, k) => {
    packed[2 * k] = run.start;
    const inText = text.startsWith(run.str, run.start);
    if (inText) {
      packed[2 * k + 1] = run.str.length;
    } else {
      packed[2 * k + 1] = -1;
      others.push(run.str);
    }
  });
  return { text, runs: packed, others };
}

export function fromWire(wire: WirePageText): PageText {
  const { text, runs: packed, others } = wire;
  const count = packed.length >> 1;
  const runs = new Array<TextRun>(count);
  let other = 0;
  for (let k = 0; k < count; k++) {
    const start = packed[2 * k];
    const length = packed[2 * k + 1];
    const str = length < 0 ? others[other++] : text.slice(start, start + length);
    runs[k] = { str, start };
  }
  return { text, runs };
}
