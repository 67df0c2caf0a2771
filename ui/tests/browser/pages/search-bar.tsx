// Test page: the search bar of a session over a stand-in view, searching a document of page texts
// with the real matcher. The browser test drives it through window.searchBar.
import { createRoot } from "react-dom/client";
import { EditableDocument } from "../../../src/document/editableDocument";
import { createMatcher } from "../../../src/document/matcher";
import type { SearchMatch, SearchOptions } from "../../../src/document/search";
import { FakeEngine, fakePages, fakeSource } from "../../../src/document/testing/fakeEngine";
import * as commands from "../../../src/search/commands";
import { SearchBar } from "../../../src/search/SearchBar";
import { DocumentSession } from "../../../src/session/documentSession";
import { createDisplaySwitches } from "../../../src/session/switches";

/** A document whose search reads the page texts set here, slowed down when asked. */
class PagesDocument extends EditableDocument {
  texts: string[] = [];
  /** Pages from this one on wait for release(), to watch a running search. */
  holdFrom = Infinity;
  released: Promise<void> = Promise.resolve();
  release: () => void = () => undefined;
  searches: { query: string; caseSensitive: boolean; from: number }[] = [];

  constructor() {
    super({ engine: FakeEngine.opened({ pages: fakePages(1) }), source: fakeSource("pages.pdf") });
  }

  override async search(query: string, options: SearchOptions = {}): Promise<readonly SearchMatch[]> {
    this.searches.push({
      query,
      caseSensitive: options.caseSensitive ?? false,
      from: session.viewerState.get().page,
    });
    const match = createMatcher(query, options.caseSensitive ?? false);
    const all: SearchMatch[] = [];
    for (let n = 1; n <= this.texts.length; n++) {
      if (options.signal?.aborted) throw new Error("Search aborted");
      if (n >= this.holdFrom) await this.released;
      const hits = match(this.texts[n - 1]).map((h) => ({ page: n, ...h }));
      all.push(...hits);
      options.onPageResults?.(n, hits, this.texts.length);
    }
    return all;
  }

  /** New texts as an edit of the document, which its subscribers hear. */
  change(texts: string[]): void {
    this.texts = texts;
    this.edit((list) => list.slice());
  }
}

const view = document.getElementById("view") as HTMLDivElement;
const doc = new PagesDocument();
const session = new DocumentSession(doc, createDisplaySwitches(null));
session.viewer.set({
  zoomIn() {},
  zoomOut() {},
  setZoomMode() {},
  setZoom() {},
  goToPage() {},
  stepPage() {},
  focus: () => view.focus({ preventScroll: true }),
});

const root = createRoot(document.getElementById("root") as HTMLDivElement);
let version = 0;

function mount(): void {
  version++;
  // A new document (another tab, or reopened after saving) gets a fresh bar.
  root.render(<SearchBar key={version} session={session} />);
}

function inputElement(): HTMLInputElement {
  return document.querySelector<HTMLInputElement>(".search-input") as HTMLInputElement;
}

// Sets the input's text the way typing does, so the controlled input sees an input event.
function setInputText(text: string): void {
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")?.set;
  setter?.call(inputElement(), text);
  inputElement().dispatchEvent(new Event("input", { bubbles: true }));
}

const api = {
  /** Types one character every `gapMs`; answers the number of searches right after the last. */
  typeSlowly(text: string, gapMs: number): Promise<number> {
    return new Promise((resolve) => {
      let n = 0;
      const next = (): void => {
        n++;
        setInputText(text.slice(0, n));
        if (n < text.length) setTimeout(next, gapMs);
        else resolve(doc.searches.length);
      };
      next();
    });
  },
  /** Sets the text and presses Enter in one task; answers the number of searches right after. */
  enterText(text: string): number {
    setInputText(text);
    inputElement().dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true }));
    return doc.searches.length;
  },
  /** Starts a test afresh: no search, a new bar, the given pages, page 1, a wide view area. */
  reset(pages: string[]): void {
    session.search.clearSearch();
    doc.texts = pages;
    doc.release();
    doc.holdFrom = Infinity;
    doc.searches = [];
    session.viewerState.set({ page: 1, pageCount: pages.length });
    api.setAreaWidth(900);
    (document.activeElement as HTMLElement | null)?.blur();
    mount();
  },
  setPages(pages: string[]): void {
    doc.texts = pages;
  },
  changePages(pages: string[]): void {
    doc.change(pages);
  },
  /** Searches stop before page `from` until releasePages(). */
  holdPages(from: number): void {
    doc.holdFrom = from;
    doc.released = new Promise((resolve) => (doc.release = resolve));
  },
  releasePages(): void {
    doc.release();
  },
  setViewerPage(page: number): void {
    session.viewerState.set({ page, pageCount: doc.texts.length });
  },
  setAreaWidth(px: number): void {
    (document.getElementById("area") as HTMLDivElement).style.width = `${px}px`;
  },
  remount: mount,
  findShortcut: () => commands.findShortcut(session),
  findButton: () => commands.findButton(session),
  searches: () => doc.searches.length,
  lastSearch: () => doc.searches[doc.searches.length - 1] ?? null,
  state: () => session.search.store.get(),
  activeId: () => document.activeElement?.id || document.activeElement?.className || null,
  selection: () => {
    const input = inputElement();
    return input ? [input.selectionStart, input.selectionEnd] : null;
  },
};

(window as unknown as { searchBar: typeof api }).searchBar = api;
mount();
document.body.dataset.ready = "1";
