// Test page: a hand-built text overlay (one element per run, lines in reading order) that the
// browser test drives through window.searchHighlight.
import { type AppliedHighlights, applySearchHighlights } from "../../../src/viewer/highlight";
import { matchText } from "../../../src/document/matcher";

interface Run {
  str: string;
  start: number;
}

interface Rect {
  left: number;
  top: number;
  width: number;
  height: number;
}

const overlay = document.getElementById("overlay") as HTMLDivElement;
let runs: Run[] = [];
let elements: HTMLElement[] = [];
let applied: AppliedHighlights | null = null;
let pageText = "";

function rectOf(r: DOMRect): Rect {
  return { left: r.left, top: r.top, width: r.width, height: r.height };
}

const api = {
  /** Lays out lines of runs; a run followed by another on its line gets a trailing space. */
  build(lines: string[][]): string {
    overlay.replaceChildren();
    runs = [];
    elements = [];
    let text = "";
    lines.forEach((line, row) => {
      let x = 10;
      line.forEach((str, k) => {
        const spaced = k < line.length - 1;
        runs.push({ str, start: text.length });
        text += str + (spaced ? " " : "");
        const el = document.createElement("span");
        el.textContent = str + (spaced ? " " : "");
        el.style.left = `${x}px`;
        el.style.top = `${10 + row * 40}px`;
        overlay.append(el);
        elements.push(el);
        x += el.getBoundingClientRect().width + 30;
      });
      text += "\n";
    });
    pageText = text;
    return text;
  },
  apply(query: string, current: number): number {
    const matches = matchText(pageText, query, false);
    applied = applySearchHighlights(runs, elements, matches, current);
    return matches.length;
  },
  remove(): void {
    applied?.remove();
  },
  html(): string[] {
    return elements.map((el) => el.innerHTML);
  },
  currentText(): string | null {
    return applied?.current?.textContent ?? null;
  },
  /** Where characters from..to of element i are drawn (measured on the element's text nodes). */
  textRect(i: number, from: number, to: number): Rect {
    const range = document.createRange();
    const node = elements[i].firstChild as Text;
    range.setStart(node, from);
    range.setEnd(node, to);
    return rectOf(range.getBoundingClientRect());
  },
  highlightRects(): Rect[] {
    return [...overlay.querySelectorAll("span.hl")].map((el) => rectOf(el.getBoundingClientRect()));
  },
  colours(): string[] {
    return [...overlay.querySelectorAll("span.hl")].map((el) => getComputedStyle(el).backgroundColor);
  },
  /** Keeps the first text node of every element, to check that removal puts the very nodes back. */
  firstNodes(): void {
    (window as unknown as { kept: Node[] }).kept = elements.map((el) => el.firstChild as Node);
  },
  sameNodes(): boolean {
    const kept = (window as unknown as { kept: Node[] }).kept;
    return elements.every((el, i) => el.childNodes.length === 1 && el.firstChild === kept[i]);
  },
};

(window as unknown as { searchHighlight: typeof api }).searchHighlight = api;
document.body.dataset.ready = "1";
