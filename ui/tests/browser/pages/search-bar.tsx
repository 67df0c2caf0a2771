// Test page: the search bar over a stand-in view, searching a document of page texts with the
// real matcher. The browser test drives it through window.searchBar.
import { createRoot } from "react-dom/client";
import type { SearchMatch, SearchOptions } from "../../../src/engine/types";
import { findButton, findShortcut } from "../../../src/search/commands";
import { createMatcher } from "../../../src/search/matcher";
import { SearchBar, type SearchBarDocument } from "../../../src/search/SearchBar";
import { clearSearch, searchState } from "../../../src/search/searchState";
import { viewerController, viewerState } from "../../../src/state/viewer";

class PagesDocument implements SearchBarDocument {
  pages: string[] = [];
  /** Milliseconds each page takes, to watch a running search. */
  pageDelay = 0;
  searches: { query: string; caseSensitive: boolean; from: number }[] = [];
  private listeners: (() => void)[] = [];

  async search(query: string, options: SearchOptions): Promise<readonly SearchMatch[]> {
    this.searches.push({
      query,
      caseSensitive: options.caseSensitive ?? false,
      from: viewerState.get().page,
    });
    const match = createMatcher(query, options.caseSensitive ?? false);
    const all: SearchMatch[] = [];
    for (let n = 1; n <= this.pages.length; n++) {
      if (options.signal?.aborted) throw new Error("Search aborted");
      if (this.pageDelay > 0) await new Promise((r) => setTimeout(r, this.pageDelay));
      const hits = match(this.pages[n - 1]).map((h) => ({ page: n, ...h }));
      all.push(...hits);
      options.onPageResults?.(n, hits);
    }
    return all;
  }

  subscribe(listener: () => void): () => void {
    this.listeners.push(listener);
    return () => {
      this.listeners = this.listeners.filter((l) => l !== listener);
    };
  }

  change(pages: string[]): void {
    this.pages = pages;
    for (const listener of this.listeners) listener();
  }
}

const view = document.getElementById("view") as HTMLDivElement;
viewerController.set({
  zoomIn() {},
  zoomOut() {},
  setZoomMode() {},
  setZoom() {},
  goToPage() {},
  stepPage() {},
  focus: () => view.focus({ preventScroll: true }),
});

const doc = new PagesDocument();
const root = createRoot(document.getElementById("root") as HTMLDivElement);
let version = 0;

function mount(): void {
  version++;
  // A new document (another tab, or reopened after saving) gets a fresh bar.
  root.render(<SearchBar key={version} document={doc} />);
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
    clearSearch();
    doc.pages = pages;
    doc.pageDelay = 0;
    doc.searches = [];
    viewerState.set({ page: 1, pageCount: pages.length });
    api.setAreaWidth(900);
    (document.activeElement as HTMLElement | null)?.blur();
    mount();
  },
  setPages(pages: string[]): void {
    doc.pages = pages;
  },
  changePages(pages: string[]): void {
    doc.change(pages);
  },
  setPageDelay(ms: number): void {
    doc.pageDelay = ms;
  },
  setViewerPage(page: number): void {
    viewerState.set({ page, pageCount: doc.pages.length });
  },
  setAreaWidth(px: number): void {
    (document.getElementById("area") as HTMLDivElement).style.width = `${px}px`;
  },
  remount: mount,
  findShortcut,
  findButton,
  searches: () => doc.searches.length,
  lastSearch: () => doc.searches[doc.searches.length - 1] ?? null,
  state: () => searchState.get(),
  activeId: () => document.activeElement?.id || document.activeElement?.className || null,
  selection: () => {
    const input = inputElement();
    return input ? [input.selectionStart, input.selectionEnd] : null;
  },
};

(window as unknown as { searchBar: typeof api }).searchBar = api;
mount();
document.body.dataset.ready = "1";
