// Builds a page's text in logical reading order from the engine's text content: ActualText
// replacement, cleaning, lines, line direction, right-to-left reordering and joining.
import {
  classOf,
  hasCombiningMark,
  hasRtl,
  heightOf,
  isBlank,
  isTextItem,
  isTurned,
  type RawItem,
  type RawTextItem,
  type TextClass,
} from "./textItems";
import type { PageText, TextRun } from "./types";

export interface ExtractedText {
  readonly pageText: PageText;
  /** Text items (with their final strings) and marked-content markers, in content order. */
  readonly items: readonly RawItem[];
  /** Text items only, numbered as in `runs`. */
  readonly textItems: readonly RawTextItem[];
  /** Per line, in reading order: indices into textItems. */
  readonly lines: readonly (readonly number[])[];
  /** Text items followed by an inserted space in the page text. */
  readonly spaceAfter: ReadonlySet<number>;
}

interface Frame {
  readonly start: number;
  readonly actualText?: string;
}

/** Step 1: replaces the text items of each outermost /ActualText sequence by that text. */
export function applyActualText(items: readonly RawItem[]): RawItem[] {
  const out: RawItem[] = [];
  const textPositions: number[] = [];
  const stack: Frame[] = [];
  let active: Frame | null = null;

  const close = (frame: Frame) => {
    if (frame !== active) return;
    active = null;
    const text = frame.actualText!;
    if (text.includes("\ufffd") || text.includes("\u0000")) return;
    const covered = textPositions.slice(frame.start);
    if (covered.length === 0) return;
    const nonBlank = covered.filter((p) => !isBlank((out[p] as RawTextItem).str));
    const set = nonBlank.length > 0 ? nonBlank : covered;
    let widest = set[0];
    for (const p of set) {
      if (Math.abs((out[p] as RawTextItem).width) > Math.abs((out[widest] as RawTextItem).width)) widest = p;
    }
    for (const p of set) out[p] = { ...(out[p] as RawTextItem), str: p === widest ? text : "" };
  };

  for (const item of items) {
    if (isTextItem(item)) {
      textPositions.push(out.length);
      out.push(item);
      continue;
    }
    out.push(item);
    if (item.type === "endMarkedContent") {
      const frame = stack.pop();
      if (frame) close(frame);
    } else {
      const wantsActual = typeof item.actualText === "string" && active === null;
      const frame: Frame = wantsActual
        ? { start: textPositions.length, actualText: item.actualText }
        : { start: textPositions.length };
      if (wantsActual) active = frame;
      stack.push(frame);
    }
  }
  while (stack.length > 0) close(stack.pop()!);
  return out;
}

/** Step 2: the cleaned string of one text item. */
export function cleanString(str: string, width: number): string {
  let s = str.includes("\u0000") ? str.replaceAll("\u0000", "") : str;
  if (Math.abs(width) < 0.01) {
    if (hasCombiningMark(s)) s = s.replace(/\s/gu, "");
    else if (isBlank(s)) s = "";
  }
  return s;
}

function isZeroWidthMark(item: RawTextItem): boolean {
  return Math.abs(item.width) < 0.01 && hasCombiningMark(item.str);
}

interface Line {
  readonly indices: number[];
  baseline?: number;
  height?: number;
}

/** Step 3: groups text items (already cleaned) into lines, in content order. */
export function groupLines(items: readonly RawTextItem[]): number[][] {
  const lines: number[][] = [];
  let line: Line = { indices: [] };
  const finish = () => {
    if (line.indices.length > 0) lines.push(line.indices);
    line = { indices: [] };
  };
  items.forEach((item, i) => {
    const blank = isBlank(item.str);
    const y = item.transform[5];
    const h = heightOf(item);
    if (!blank && line.indices.length > 0 && line.baseline !== undefined) {
      if (Math.abs(y - line.baseline) > 0.7 * Math.max(h, line.height ?? 0, 1)) finish();
    }
    line.indices.push(i);
    const mark = isZeroWidthMark(item);
    if (line.baseline === undefined && !blank && !mark) {
      line.baseline = y;
      line.height = h;
    }
    if (item.hasEOL && !mark) finish();
  });
  finish();
  return lines;
}

function weightOf(item: RawTextItem): number {
  return Math.abs(item.width) || 1;
}

/** Step 4: the direction of each line; null for a line whose items are all empty. */
export function lineDirections(items: readonly RawTextItem[], lines: readonly (readonly number[])[]): (TextClass | null)[] {
  let previous: { y: number; h: number; dir: TextClass } | null = null;
  return lines.map((line) => {
    if (line.every((i) => items[i].str === "")) return null;
    let rtl = 0;
    let ltr = 0;
    for (const i of line) {
      const cls = classOf(items[i].str);
      if (cls === "rtl") rtl += weightOf(items[i]);
      else if (cls === "ltr") ltr += weightOf(items[i]);
    }
    const first = line.find((i) => !isBlank(items[i].str)) ?? line[0];
    const y = items[first].transform[5];
    const h = heightOf(items[first]) || 10;
    let dir: TextClass;
    if (rtl === 0) dir = "ltr";
    else if (ltr === 0) dir = "rtl";
    else if (previous && Math.abs(y - previous.y) <= 1.8 * Math.max(h, previous.h)) dir = previous.dir;
    else dir = rtl >= ltr ? "rtl" : "ltr";
    previous = { y, h, dir };
    return dir;
  });
}

function isAttachedItem(item: RawTextItem): boolean {
  return Math.abs(item.width) < 0.01 && (item.str === "" || hasCombiningMark(item.str));
}

const LEADING_PUNCTUATION = /^[^\p{L}\p{N}\s]+/u;

/**
 * Step 5: the logical order of one line that holds right-to-left text. Answers the line's item
 * indices in order and the strings changed on the way (leading punctuation of Latin items in a
 * right-to-left line moves to their end).
 */
export function reorderLine(
  items: readonly RawTextItem[],
  line: readonly number[],
  dir: TextClass,
): { order: number[]; changed: Map<number, string> } {
  const changed = new Map<number, string>();
  const keep = { order: [...line], changed };
  if (line.some((i) => isTurned(items[i]))) return keep;

  const attachedTo = new Map<number, number[]>();
  const positioned: number[] = [];
  const isPositionedCandidate = (i: number) => !isAttachedItem(items[i]);
  line.forEach((i, k) => {
    if (isPositionedCandidate(i)) return;
    const after = line.slice(k + 1).find((j) => isPositionedCandidate(j) && !isBlank(items[j].str));
    let host: number | undefined;
    if (after !== undefined && classOf(items[after].str) === "rtl") host = after;
    else host = line.slice(0, k).reverse().find((j) => isPositionedCandidate(j) && !isBlank(items[j].str));
    if (host === undefined) positioned.push(i);
    else attachedTo.set(host, [...(attachedTo.get(host) ?? []), i]);
  });
  for (const i of line) if (isPositionedCandidate(i)) positioned.push(i);
  if (positioned.length === 0) return keep;

  const linePos = new Map(line.map((i, k) => [i, k]));
  positioned.sort((a, b) => items[a].transform[4] - items[b].transform[4] || linePos.get(a)! - linePos.get(b)!);

  const classes = positioned.map((i) => classOf(items[i].str));
  if (dir === "rtl") {
    positioned.forEach((i, k) => {
      if (classes[k] !== "ltr") return;
      const lead = LEADING_PUNCTUATION.exec(items[i].str);
      if (lead && lead[0].length < items[i].str.length) {
        changed.set(i, items[i].str.slice(lead[0].length) + lead[0]);
      }
    });
  }
  const resolved = classes.map((cls, k) => {
    if (cls !== "neutral") return cls;
    const before = classes.slice(0, k).reverse().find((c) => c !== "neutral") ?? dir;
    const after = classes.slice(k + 1).find((c) => c !== "neutral") ?? dir;
    return before === after ? before : dir;
  });

  const runs: { cls: TextClass; members: number[] }[] = [];
  positioned.forEach((i, k) => {
    const last = runs.at(-1);
    if (last && last.cls === resolved[k]) last.members.push(i);
    else runs.push({ cls: resolved[k], members: [i] });
  });
  if (dir === "rtl") runs.reverse();
  const order: number[] = [];
  for (const run of runs) {
    const members = run.cls === "rtl" ? [...run.members].reverse() : run.members;
    for (const i of members) {
      order.push(i);
      const attached = attachedTo.get(i) ?? [];
      attached.sort((a, b) => linePos.get(a)! - linePos.get(b)!);
      order.push(...attached);
    }
  }
  return { order, changed };
}

/** Of the mean advance of the glyphs around a gap, the part under which the gap is no space. */
const GAP_ADVANCE_FRACTION = 0.4;
/** That rule asks at most this part of the font's space, or this part of the height without one. */
const GAP_SPACE_CAP = 0.8;
const GAP_HEIGHT_CAP = 0.15;

/** The number of characters of `str`, a surrogate pair counting once. */
function codePoints(str: string): number {
  let count = str.length;
  for (let i = 0; i < str.length; i++) {
    const unit = str.charCodeAt(i);
    if (unit >= 0xd800 && unit <= 0xdbff) {
      const next = str.charCodeAt(i + 1);
      if (next >= 0xdc00 && next <= 0xdfff) {
        count--;
        i++;
      }
    }
  }
  return count;
}

/** A visual gap between two neighbouring items of one line. */
export function hasGap(prev: RawTextItem, cur: RawTextItem): boolean {
  if (/\s$/u.test(prev.str) || /^\s/u.test(cur.str)) return false;
  if (isTurned(prev) || isTurned(cur)) return false;
  const prevEnd = prev.transform[4] + Math.abs(prev.width);
  const curEnd = cur.transform[4] + Math.abs(cur.width);
  const distance = Math.max(cur.transform[4] - prevEnd, prev.transform[4] - curEnd);
  // Under half the font's own space the glyphs merely sit apart, as shaping or letter spacing
  // places them; the fraction of the height is the floor for fonts without a space width.
  const space = Math.max(prev.spaceWidth ?? 0, cur.spaceWidth ?? 0);
  const height = Math.max(heightOf(prev), heightOf(cur), Math.abs(prev.transform[3]), 1);
  // Nor is a gap well under the glyphs' own advance, letter spacing included, a space: widely
  // spaced letters stay one word. Capped below the font's space, so word gaps narrowed by
  // justification or between wide capitals stay spaces.
  const characters = codePoints(prev.str) + codePoints(cur.str);
  const advance = characters > 0 ? (Math.abs(prev.width) + Math.abs(cur.width)) / characters : 0;
  const cap = space > 0 ? GAP_SPACE_CAP * space : GAP_HEIGHT_CAP * height;
  const limit = Math.max(0.1 * height, 0.5 * space, Math.min(GAP_ADVANCE_FRACTION * advance, cap));
  return distance > limit;
}

/** Runs every step over the engine's items (text items and marked-content markers). */
export function extractText(raw: readonly RawItem[]): ExtractedText {
  const withActual = applyActualText(raw);
  const items: RawItem[] = withActual.map((item) => {
    if (!isTextItem(item)) return item;
    const str = cleanString(item.str, item.width);
    return str === item.str ? item : { ...item, str };
  });
  let textItems = items.filter(isTextItem);
  const lines = groupLines(textItems);
  const dirs = lineDirections(textItems, lines);

  const changed = new Map<number, string>();
  const ordered: number[][] = [];
  lines.forEach((line, k) => {
    const dir = dirs[k];
    if (dir === null) return;
    if (!line.some((i) => hasRtl(textItems[i].str))) {
      ordered.push([...line]);
      return;
    }
    const result = reorderLine(textItems, line, dir);
    result.changed.forEach((s, i) => changed.set(i, s));
    ordered.push(result.order);
  });
  if (changed.size > 0) {
    textItems = textItems.map((item, i) => (changed.has(i) ? { ...item, str: changed.get(i)! } : item));
    let n = 0;
    for (let p = 0; p < items.length; p++) {
      if (isTextItem(items[p])) items[p] = textItems[n++];
    }
  }

  let text = "";
  const starts = new Array<number>(textItems.length).fill(-1);
  const spaceAfter = new Set<number>();
  const emptied: number[] = [];
  for (const line of ordered) {
    // Gaps are measured from the last item that moved the pen: a zero-width mark sits inside the
    // glyph it belongs to. Blank items wait until the next glyph shows whether the text around them
    // is apart; some producers leave blanks between glyphs that touch.
    let prev = -1;
    let anchor = -1;
    let blanks: number[] = [];
    const settleBlanks = (keepFirst: boolean) => {
      blanks.forEach((b, k) => {
        if (keepFirst && k === 0) {
          starts[b] = text.length;
          text += textItems[b].str;
        } else {
          emptied.push(b);
        }
      });
      blanks = [];
    };
    for (const i of line) {
      const cur = textItems[i];
      if (cur.str !== "" && isBlank(cur.str)) {
        blanks.push(i);
        continue;
      }
      if (cur.str !== "") {
        // Around turned text the gap cannot be judged; the blanks then stay as the file has them.
        const judged = anchor >= 0 && !isTurned(textItems[anchor]) && !isTurned(cur);
        const apart = judged && hasGap(textItems[anchor], cur);
        const keepBlank = blanks.length > 0 && anchor >= 0 && (apart || !judged);
        settleBlanks(keepBlank);
        if (!keepBlank && apart) {
          text += " ";
          spaceAfter.add(prev);
        }
      }
      starts[i] = text.length;
      text += cur.str;
      if (cur.str !== "") {
        prev = i;
        if (Math.abs(cur.width) >= 0.01) anchor = i;
      }
    }
    settleBlanks(false);
    text += "\n";
  }
  if (emptied.length > 0) {
    for (const i of emptied) textItems[i] = { ...textItems[i], str: "" };
    let n = 0;
    for (let p = 0; p < items.length; p++) {
      if (isTextItem(items[p])) items[p] = textItems[n++];
    }
  }
  const runs: TextRun[] = textItems.map((item, i) => ({ str: item.str, start: starts[i] >= 0 ? starts[i] : text.length }));
  return { pageText: { text, runs }, items, textItems, lines: ordered, spaceAfter };
}
