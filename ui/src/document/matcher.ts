// Tolerant text matching for find-in-document. Both the page text and the query are normalised
// (whitespace runs collapsed, case folded, Arabic marks dropped, letter variants and presentation
// forms folded); hits in the normalised page text are mapped back to offsets in the original text
// so that the page view can highlight exactly the characters that matched.

/** A hit in a page's text: UTF-16 offsets, end exclusive. */
export interface TextHit {
  readonly start: number;
  readonly end: number;
}

/**
 * A normalised string and, for each of its UTF-16 units, the offset of the original code point it
 * came from; one extra final entry holds the original length.
 */
export interface NormalizedText {
  readonly text: string;
  readonly map: readonly number[];
}

// The Unicode White_Space property, as ranges of code points.
const WHITESPACE_RANGES: ReadonlyArray<readonly [number, number]> = [
  [0x0009, 0x000d],
  [0x0020, 0x0020],
  [0x0085, 0x0085],
  [0x00a0, 0x00a0],
  [0x1680, 0x1680],
  [0x2000, 0x200a],
  [0x2028, 0x2029],
  [0x202f, 0x202f],
  [0x205f, 0x205f],
  [0x3000, 0x3000],
];

export function isWhitespace(cp: number): boolean {
  if (cp === 0x20) return true;
  if (cp < 0x09) return false;
  if (cp > 0x20 && cp < 0x85) return false;
  for (const [lo, hi] of WHITESPACE_RANGES) {
    if (cp < lo) return false;
    if (cp <= hi) return true;
  }
  return false;
}

export function isPresentationForm(cp: number): boolean {
  return (
    (cp >= 0xfb00 && cp <= 0xfb06) || (cp >= 0xfb50 && cp <= 0xfdff) || (cp >= 0xfe70 && cp <= 0xfeff)
  );
}

/** Harakat, the superscript alef and tatweel: ignored when matching Arabic text. */
export function isIgnoredArabicMark(cp: number): boolean {
  return (cp >= 0x064b && cp <= 0x0652) || cp === 0x0670 || cp === 0x0640;
}

const FOLDS: ReadonlyMap<number, number> = new Map([
  [0x0623, 0x0627],
  [0x0625, 0x0627],
  [0x0622, 0x0627],
  [0x0671, 0x0627],
  [0x0649, 0x064a],
  [0x0629, 0x0647],
  [0x0624, 0x0648],
  [0x0626, 0x064a],
  [0x03c2, 0x03c3],
]);

function lowerCase(cp: number): string {
  if (cp < 0x80) return String.fromCharCode(cp >= 0x41 && cp <= 0x5a ? cp + 0x20 : cp);
  return String.fromCodePoint(cp).toLowerCase();
}

/** A string from UTF-16 code units, in pieces small enough to pass as arguments. */
function fromCodeUnits(units: readonly number[]): string {
  const PIECE = 8192;
  if (units.length <= PIECE) return String.fromCharCode(...units);
  const pieces: string[] = [];
  for (let at = 0; at < units.length; at += PIECE) {
    pieces.push(String.fromCharCode(...units.slice(at, at + PIECE)));
  }
  return pieces.join("");
}

/** Normalises a text for matching; the same rules apply to page texts and queries. */
export function normalizeText(input: string, caseSensitive: boolean): NormalizedText {
  // Code units, not strings: a page's text is normalised character by character, and most of its
  // characters are ASCII, which the loop below handles without a string or a lookup each.
  const out: number[] = [];
  const map: number[] = [];
  let lastWasSpace = false;

  const appendFolded = (cp: number, offset: number): void => {
    if (isWhitespace(cp)) {
      if (!lastWasSpace && out.length > 0) {
        out.push(0x20);
        map.push(offset);
      }
      lastWasSpace = true;
      return;
    }
    if (isIgnoredArabicMark(cp)) return;
    let chars = caseSensitive ? String.fromCodePoint(cp) : lowerCase(cp);
    if (!caseSensitive && (chars === "\u00df" || chars === "\u1e9e")) chars = "ss";
    for (let k = 0; k < chars.length; k++) {
      const unit = chars.charCodeAt(k);
      out.push(FOLDS.get(unit) ?? unit);
      map.push(offset);
    }
    lastWasSpace = false;
  };

  let i = 0;
  while (i < input.length) {
    const unit = input.charCodeAt(i);
    if (unit < 0x80) {
      if (unit === 0x20 || (unit >= 0x09 && unit <= 0x0d)) {
        if (!lastWasSpace) {
          out.push(0x20);
          map.push(i);
        }
        lastWasSpace = true;
      } else {
        out.push(!caseSensitive && unit >= 0x41 && unit <= 0x5a ? unit + 0x20 : unit);
        map.push(i);
        lastWasSpace = false;
      }
      i += 1;
      continue;
    }
    const cp = input.codePointAt(i) as number;
    const width = cp > 0xffff ? 2 : 1;
    if (isWhitespace(cp)) {
      if (!lastWasSpace) {
        out.push(0x20);
        map.push(i);
      }
      lastWasSpace = true;
    } else if (isPresentationForm(cp)) {
      for (const part of String.fromCodePoint(cp).normalize("NFKC")) {
        appendFolded(part.codePointAt(0) as number, i);
      }
    } else {
      appendFolded(cp, i);
    }
    i += width;
  }
  map.push(input.length);
  return { text: fromCodeUnits(out), map };
}

// Only the spaces that normalising produces are trimmed (String.prototype.trim would also remove
// characters such as U+FEFF that normalising keeps).
function trimSpaces(text: string): string {
  let from = 0;
  let to = text.length;
  while (from < to && text.charCodeAt(from) === 0x20) from++;
  while (to > from && text.charCodeAt(to - 1) === 0x20) to--;
  return text.slice(from, to);
}

/** The normalised form of a query, or "" when it has nothing to match. */
export function normalizeQuery(query: string, caseSensitive: boolean): string {
  return trimSpaces(normalizeText(query, caseSensitive).text);
}

const NOT_ASCII = /[^\0-\x7f]/;
const ASCII_SPACES = /[\t-\r ]+/g;

/**
 * The hits in a text of ASCII characters only, found with the engine's own string operations: its
 * normalised form is the text with every run of whitespace made one space and, without Match case,
 * lowered, one character for one, so a hit's offsets are found by walking the text up to it.
 */
function asciiHitsOf(text: string, needle: string, caseSensitive: boolean): TextHit[] {
  const collapsed = text.replace(ASCII_SPACES, " ");
  const folded = caseSensitive ? collapsed : collapsed.toLowerCase();
  const hits: TextHit[] = [];
  // Of the same length, the texts have no run of two whitespace characters or more: every folded
  // character sits where the one it came from does.
  if (collapsed.length === text.length) {
    for (let at = folded.indexOf(needle); at >= 0; at = folded.indexOf(needle, at + needle.length)) {
      hits.push({ start: at, end: at + needle.length });
    }
    return hits;
  }
  // `source` is the text offset of the character that gave folded character `produced`.
  let produced = -1;
  let source = -1;
  const sourceOf = (at: number): number => {
    while (produced < at) {
      source += 1;
      if (text.charCodeAt(source) <= 0x20 && isWhitespace(text.charCodeAt(source))) {
        while (source + 1 < text.length && isWhitespace(text.charCodeAt(source + 1))) source += 1;
      }
      produced += 1;
    }
    return source;
  };
  let from = 0;
  for (;;) {
    const at = folded.indexOf(needle, from);
    if (at < 0) break;
    from = at + needle.length;
    const start = sourceOf(at);
    const last = sourceOf(at + needle.length - 1);
    hits.push({ start, end: last + 1 });
  }
  return hits;
}

const NON_ASCII_CHARS = /[^\0-\x7f]/gu;

/**
 * Whether normalising this character (a non-ASCII code point) gives no unit at all or an ASCII
 * one: a space, "ss" for "ß", the letters of a ligature. Only such characters can take part in a
 * hit of an ASCII query outside the text's ASCII stretches.
 */
function touchesAscii(char: string, caseSensitive: boolean): boolean {
  const folded = normalizeText(char, caseSensitive).text;
  if (folded === "") return true;
  for (let k = 0; k < folded.length; k++) if (folded.charCodeAt(k) < 0x80) return true;
  return false;
}

/**
 * The hits of an ASCII query in a text that is not all ASCII, found without normalising the whole
 * text; null when the text has a character that normalises to nothing, a space or ASCII letters.
 * Every other character normalises to units that are all non-ASCII, so a hit lies within one
 * stretch of ASCII characters, and such a stretch normalises as `asciiHitsOf` does. `touching`
 * remembers the characters already judged.
 */
function mixedTextAsciiHits(
  text: string,
  needle: string,
  caseSensitive: boolean,
  touching: Map<string, boolean>,
): TextHit[] | null {
  // The starts and ends of the characters that are not ASCII, in turn.
  const bounds: number[] = [];
  for (const found of text.matchAll(NON_ASCII_CHARS)) {
    const char = found[0];
    let touches = touching.get(char);
    if (touches === undefined) {
      touches = touchesAscii(char, caseSensitive);
      touching.set(char, touches);
    }
    if (touches) return null;
    bounds.push(found.index, found.index + char.length);
  }
  const collapsed = text.replace(ASCII_SPACES, " ");
  if (!(caseSensitive ? collapsed : collapsed.toLowerCase()).includes(needle)) return [];
  const hits: TextHit[] = [];
  let from = 0;
  for (let k = 0; k <= bounds.length; k += 2) {
    const to = k < bounds.length ? bounds[k] : text.length;
    if (to - from >= needle.length) {
      for (const hit of asciiHitsOf(text.slice(from, to), needle, caseSensitive)) {
        hits.push({ start: from + hit.start, end: from + hit.end });
      }
    }
    from = bounds[k + 1];
  }
  return hits;
}

function hitsOf(text: string, needle: string, caseSensitive: boolean, touching: Map<string, boolean> | null): TextHit[] {
  if (needle === "" || text === "") return [];
  if (!NOT_ASCII.test(text)) return asciiHitsOf(text, needle, caseSensitive);
  const mixed = touching === null ? null : mixedTextAsciiHits(text, needle, caseSensitive, touching);
  if (mixed !== null) return mixed;
  const haystack = normalizeText(text, caseSensitive);
  const hits: TextHit[] = [];
  let from = 0;
  for (;;) {
    const at = haystack.text.indexOf(needle, from);
    if (at < 0) break;
    from = at + needle.length;
    const start = haystack.map[at];
    const last = haystack.map[at + needle.length - 1];
    let end = last + ((text.codePointAt(last) as number) > 0xffff ? 2 : 1);
    while (end < text.length && isIgnoredArabicMark(text.charCodeAt(end))) end++;
    end = Math.min(end, text.length);
    // Two hits inside the expansion of one original character (a query "s" in "ß", "f" in a
    // ligature) map to the same characters; only the first of them is a distinct match.
    const previous = hits[hits.length - 1];
    if (previous !== undefined && start < previous.end) continue;
    hits.push({ start, end });
  }
  return hits;
}

/** Builds a matcher for one query, to be applied to many page texts. */
export function createMatcher(query: string, caseSensitive: boolean): (text: string) => TextHit[] {
  const needle = normalizeQuery(query, caseSensitive);
  const touching = NOT_ASCII.test(needle) ? null : new Map<string, boolean>();
  return (text) => hitsOf(text, needle, caseSensitive, touching);
}

/** Every non-overlapping match of the query in the text, left to right. */
export function matchText(text: string, query: string, caseSensitive: boolean): TextHit[] {
  return createMatcher(query, caseSensitive)(text);
}
