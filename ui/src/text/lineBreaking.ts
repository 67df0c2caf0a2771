// Breaking one shaped paragraph into lines at spaces, or between clusters inside a word too long
// for the width. A line never ends with its trailing spaces.

export interface LineSpan {
  readonly start: number;
  readonly end: number;
  /** Sum of the advances of the units in [start, end). */
  readonly width: number;
}

const isSpace = (unit: number) => unit === 0x20 || unit === 0x09 || unit === 0x3000 || unit === 0xa0;

interface Word {
  readonly start: number;
  /** End of the word's non-space units. */
  readonly end: number;
  readonly width: number;
  readonly spaces: number;
}

function wordsOf(text: string, advances: ArrayLike<number>): Word[] {
  const words: Word[] = [];
  for (let i = 0; i < text.length; ) {
    const start = i;
    let width = 0;
    while (i < text.length && !isSpace(text.charCodeAt(i))) width += advances[i++];
    const end = i;
    let spaces = 0;
    while (i < text.length && isSpace(text.charCodeAt(i))) spaces += advances[i++];
    words.push({ start, end, width, spaces });
  }
  return words;
}

export function breakLines(
  text: string,
  advances: ArrayLike<number>,
  clusterStarts: ArrayLike<number>,
  maxWidth: number,
): LineSpan[] {
  const lines: LineSpan[] = [];
  let open: { start: number; end: number; width: number } | null = null;
  let pendingSpaces = 0;
  const width = (from: number, to: number) => {
    let w = 0;
    for (let i = from; i < to; i++) w += advances[i];
    return w;
  };
  for (const word of wordsOf(text, advances)) {
    if (open && open.width + pendingSpaces + word.width > maxWidth) {
      lines.push(open);
      open = null;
    }
    let start = word.start;
    let rest = word.width;
    while (!open && rest > maxWidth && word.end - start > 1) {
      // Take whole clusters while they fit, at least one.
      let cut = start;
      let taken = 0;
      do {
        let next = cut + 1;
        while (next < word.end && !clusterStarts[next]) next++;
        const w = width(cut, next);
        if (cut > start && taken + w > maxWidth) break;
        taken += w;
        cut = next;
      } while (cut < word.end);
      if (cut >= word.end) break;
      lines.push({ start, end: cut, width: taken });
      start = cut;
      rest = width(start, word.end);
    }
    if (open) {
      open.width += pendingSpaces + rest;
      open.end = word.end;
    } else {
      open = { start, end: word.end, width: rest };
    }
    pendingSpaces = word.spaces;
  }
  lines.push(open ?? { start: 0, end: 0, width: 0 });
  return lines;
}
