// A reduced bidirectional algorithm (no explicit embeddings): classes per UTF-16 unit, the
// paragraph direction, and resolved embedding levels.

export type BidiClass = "L" | "R" | "AL" | "EN" | "AN" | "ES" | "CS" | "ET" | "WS" | "ON" | "NSM";
export type Direction = "ltr" | "rtl";

type Range = readonly [number, number];
const NSM_RANGES: readonly Range[] = [
  [0x0300, 0x036f], [0x0483, 0x0489], [0x0591, 0x05bd], [0x05bf, 0x05bf], [0x05c1, 0x05c2],
  [0x05c4, 0x05c5], [0x05c7, 0x05c7], [0x0610, 0x061a], [0x064b, 0x065f], [0x0670, 0x0670],
  [0x06d6, 0x06dc], [0x06df, 0x06e4], [0x06e7, 0x06e8], [0x06ea, 0x06ed], [0x08d3, 0x08e1],
  [0x08e3, 0x08ff], [0x200c, 0x200d], [0xfe00, 0xfe0f], [0xfe20, 0xfe2f],
];

const inRanges = (cp: number, ranges: readonly Range[]) => ranges.some(([a, b]) => cp >= a && cp <= b);
const isAsciiLetter = (cp: number) => (cp >= 0x41 && cp <= 0x5a) || (cp >= 0x61 && cp <= 0x7a);

/** The class of one code point; the first matching row of the table wins. */
export function bidiClassOf(cp: number): BidiClass {
  if (inRanges(cp, NSM_RANGES)) return "NSM";
  if ((cp >= 0x30 && cp <= 0x39) || cp === 0xb2 || cp === 0xb3 || cp === 0xb9 || (cp >= 0x06f0 && cp <= 0x06f9)) return "EN";
  if ((cp >= 0x0660 && cp <= 0x0669) || cp === 0x066b || cp === 0x066c) return "AN";
  if (cp === 0x2b || cp === 0x2d) return "ES";
  if (cp === 0x2c || cp === 0x2e || cp === 0x2f || cp === 0x3a || cp === 0xa0 || cp === 0x060c) return "CS";
  if (cp === 0x23 || cp === 0x24 || cp === 0x25 || (cp >= 0xa2 && cp <= 0xa5) || cp === 0xb0 || cp === 0x066a || cp === 0x20ac || cp === 0x2030) return "ET";
  if (cp === 0x20 || cp === 0x09 || cp === 0x0c || cp === 0x2028 || (cp >= 0x2000 && cp <= 0x200a)) return "WS";
  if (cp === 0x200f) return "R";
  if (cp === 0x200e) return "L";
  if (cp === 0x061b || cp === 0x061f || cp === 0x06d4 || cp === 0x066d) return "ON";
  if ((cp >= 0x0600 && cp <= 0x07bf) || (cp >= 0x0860 && cp <= 0x08ff) || (cp >= 0xfb50 && cp <= 0xfdff) || (cp >= 0xfe70 && cp <= 0xfeff)) return "AL";
  if ((cp >= 0x0590 && cp <= 0x05ff) || (cp >= 0x07c0 && cp <= 0x085f) || (cp >= 0xfb1d && cp <= 0xfb4f)) return "R";
  if (cp < 0x41 || (cp <= 0x7f && !isAsciiLetter(cp))) return "ON";
  if (cp <= 0x7f) return "L";
  if ((cp >= 0x2010 && cp <= 0x2bff) || (cp >= 0x3000 && cp <= 0x303f) || (cp >= 0xa1 && cp <= 0xbf) || cp === 0xd7 || cp === 0xf7) return "ON";
  return "L";
}

/** The code point starting at unit i, or the whole pair's when i is either half of a surrogate pair. */
export function codePointAtUnit(text: string, i: number): number {
  const unit = text.charCodeAt(i);
  if (unit >= 0xdc00 && unit <= 0xdfff && i > 0) {
    const high = text.charCodeAt(i - 1);
    if (high >= 0xd800 && high <= 0xdbff) return text.codePointAt(i - 1) as number;
  }
  return text.codePointAt(i) as number;
}

const CLASS_NAMES: readonly BidiClass[] = ["L", "R", "AL", "EN", "AN", "ES", "CS", "ET", "WS", "ON", "NSM"];
// The classes of the Basic Multilingual Plane as indexes into CLASS_NAMES, worked out once.
let bmpClasses: Uint8Array | null = null;

function bmpTable(): Uint8Array {
  if (!bmpClasses) {
    const table = new Uint8Array(0x10000);
    for (let cp = 0; cp < 0x10000; cp++) table[cp] = CLASS_NAMES.indexOf(bidiClassOf(cp));
    bmpClasses = table;
  }
  return bmpClasses;
}

/** One class per UTF-16 unit; both units of a surrogate pair get the pair's class. */
export function bidiClasses(text: string): BidiClass[] {
  const table = bmpTable();
  const out: BidiClass[] = new Array(text.length);
  for (let i = 0; i < text.length; i++) {
    const unit = text.charCodeAt(i);
    out[i] = unit >= 0xd800 && unit <= 0xdfff ? bidiClassOf(codePointAtUnit(text, i)) : CLASS_NAMES[table[unit]];
  }
  return out;
}

/** The first L decides left-to-right, the first R or AL right-to-left; neither gives left-to-right. */
export function paragraphDirection(classes: readonly BidiClass[]): Direction {
  for (const c of classes) {
    if (c === "L") return "ltr";
    if (c === "R" || c === "AL") return "rtl";
  }
  return "ltr";
}

export interface ResolvedLevels {
  readonly direction: Direction;
  readonly classes: readonly BidiClass[];
  readonly levels: readonly number[];
}

/** Resolves one paragraph's levels: 0/1 for its strong text, 2 for numbers and nested left-to-right text. */
export function resolveLevels(text: string): ResolvedLevels {
  const original = bidiClasses(text);
  const direction = paragraphDirection(original);
  const e: BidiClass = direction === "rtl" ? "R" : "L";
  const n = original.length;
  const t = [...original];

  // 1. Non-spacing marks take the class before them.
  for (let i = 0; i < n; i++) if (t[i] === "NSM") t[i] = i === 0 ? e : t[i - 1];
  // 2. European numbers after Arabic letters are Arabic numbers.
  let strong: BidiClass = e;
  for (let i = 0; i < n; i++) {
    if (t[i] === "L" || t[i] === "R" || t[i] === "AL") strong = t[i];
    else if (t[i] === "EN" && strong === "AL") t[i] = "AN";
  }
  // 3.
  for (let i = 0; i < n; i++) if (t[i] === "AL") t[i] = "R";
  // 4. Single separators inside numbers.
  for (let i = 1; i < n - 1; i++) {
    if (t[i] === "ES" && t[i - 1] === "EN" && t[i + 1] === "EN") t[i] = "EN";
    else if (t[i] === "CS" && (t[i - 1] === "EN" || t[i - 1] === "AN") && t[i + 1] === t[i - 1]) t[i] = t[i - 1];
  }
  // 5. Terminators next to European numbers.
  for (let i = 0; i < n; ) {
    if (t[i] !== "ET") {
      i++;
      continue;
    }
    let end = i;
    while (end < n && t[end] === "ET") end++;
    const touches = (i > 0 && t[i - 1] === "EN") || (end < n && t[end] === "EN");
    for (let k = i; k < end; k++) t[k] = touches ? "EN" : "ON";
    i = end;
  }
  // 6.
  for (let i = 0; i < n; i++) if (t[i] === "ES" || t[i] === "CS" || t[i] === "ET") t[i] = "ON";
  // 7. European numbers in left-to-right context are left-to-right.
  strong = e;
  for (let i = 0; i < n; i++) {
    if (t[i] === "L" || t[i] === "R") strong = t[i];
    else if (t[i] === "EN" && strong === "L") t[i] = "L";
  }
  // 8. Neutrals between text of one direction take it; otherwise the paragraph's.
  const side = (c: BidiClass): BidiClass => (c === "L" ? "L" : "R");
  const isResolved = (c: BidiClass) => c === "L" || c === "R" || c === "EN" || c === "AN";
  for (let i = 0; i < n; ) {
    if (isResolved(t[i])) {
      i++;
      continue;
    }
    let end = i;
    while (end < n && !isResolved(t[end])) end++;
    const before = i > 0 ? side(t[i - 1]) : e;
    const after = end < n ? side(t[end]) : e;
    const resolved = before === after ? before : e;
    for (let k = i; k < end; k++) t[k] = resolved;
    i = end;
  }
  // 9.
  const levels = t.map((c) => {
    if (direction === "ltr") return c === "R" ? 1 : c === "EN" || c === "AN" ? 2 : 0;
    return c === "L" || c === "EN" || c === "AN" ? 2 : 1;
  });
  // 10. Trailing white space takes the paragraph level.
  const base = direction === "rtl" ? 1 : 0;
  for (let i = n - 1; i >= 0 && original[i] === "WS"; i--) levels[i] = base;
  return { direction, classes: original, levels };
}
