import { type KeyboardEvent, type ReactNode, useEffect, useRef, useState } from "react";
import { Tooltip } from "radix-ui";
import { useStore } from "../state/useStore";
import { viewerController } from "../state/viewer";
import { searchFocusRequests } from "./commands";
import { searchCountOf } from "./count";
import {
  type SearchableDocument,
  clearSearch,
  isBlankQuery,
  runSearch,
  searchFromPage,
  searchState,
  setCaseSensitive,
  stepMatch,
} from "./searchState";
import "./search.css";

export const SEARCH_DEBOUNCE_MS = 180;

/** The document as the bar sees it: searchable, and telling when its pages change. */
export interface SearchBarDocument extends SearchableDocument {
  subscribe(listener: () => void): () => void;
}

function focusView(): void {
  viewerController.get()?.focus();
}

/** Find in document, floating over the page view of `document`. */
export function SearchBar({ document }: { document: SearchBarDocument }) {
  const state = useStore(searchState);
  const { seq: focusSeq } = useStore(searchFocusRequests);
  const [text, setText] = useState(() => searchState.get().query);
  const inputRef = useRef<HTMLInputElement>(null);
  const seen = useRef({ open: state.open, focusSeq });

  const search = (query: string): void => {
    void runSearch(document, query, searchFromPage());
  };

  // The input takes the focus, its text selected, when the bar opens and when asked to (Ctrl+F).
  useEffect(() => {
    const opened = state.open && !seen.current.open;
    const asked = focusSeq !== seen.current.focusSeq;
    seen.current = { open: state.open, focusSeq };
    const input = inputRef.current;
    if (state.open && input && (opened || asked)) {
      input.focus();
      input.select();
    }
  }, [state.open, focusSeq]);

  useEffect(() => {
    if (!state.open || text === state.query) return;
    const timer = setTimeout(
      () => void runSearch(document, text, searchFromPage()),
      SEARCH_DEBOUNCE_MS,
    );
    return () => clearTimeout(timer);
  }, [state.open, text, state.query, document]);

  useEffect(
    () =>
      document.subscribe(() => {
        const { open, query } = searchState.get();
        if (open && !isBlankQuery(query)) void runSearch(document, query, searchFromPage());
      }),
    [document],
  );

  if (!state.open) return null;

  const close = (): void => {
    clearSearch();
    setText("");
    focusView();
  };

  const onInputKey = (event: KeyboardEvent<HTMLInputElement>): void => {
    if (event.key !== "Enter" || event.nativeEvent.isComposing) return;
    event.preventDefault();
    if (text === state.query) stepMatch(event.shiftKey ? -1 : 1);
    else search(text);
  };

  const onBarKey = (event: KeyboardEvent<HTMLDivElement>): void => {
    if (event.key !== "Escape") return;
    event.preventDefault();
    event.stopPropagation();
    close();
  };

  const count = searchCountOf(text, state);
  const noMatches = state.matches.length === 0;

  return (
    <Tooltip.Provider delayDuration={500} skipDelayDuration={200}>
      <div className="search-bar" role="search" aria-label="Search" onKeyDown={onBarKey}>
        <span className="search-icon" aria-hidden="true">
          {state.searching ? <span className="search-spinner" /> : <MagnifierIcon />}
        </span>
        <input
          ref={inputRef}
          className="search-input"
          type="text"
          placeholder="Find in document"
          aria-label="Find in document"
          dir="auto"
          spellCheck={false}
          autoComplete="off"
          value={text}
          onChange={(event) => setText(event.target.value)}
          onKeyDown={onInputKey}
        />
        <span className={count.error ? "search-count error" : "search-count"} aria-live="polite">
          {count.text}
        </span>
        <BarButton
          label="Match case"
          tooltip="Match case"
          pressed={state.caseSensitive}
          onClick={() => {
            setCaseSensitive(!state.caseSensitive);
            search(text);
          }}
        >
          <span className="search-case-glyph">Aa</span>
        </BarButton>
        <BarButton
          label="Previous match"
          tooltip="Previous"
          shortcut="Shift Enter"
          disabled={noMatches}
          onClick={() => stepMatch(-1)}
        >
          <ChevronIcon up />
        </BarButton>
        <BarButton
          label="Next match"
          tooltip="Next"
          shortcut="Enter"
          disabled={noMatches}
          onClick={() => stepMatch(1)}
        >
          <ChevronIcon up={false} />
        </BarButton>
        <BarButton label="Close search" tooltip="Close" shortcut="Esc" onClick={close}>
          <CloseIcon />
        </BarButton>
      </div>
    </Tooltip.Provider>
  );
}

interface BarButtonProps {
  readonly label: string;
  readonly tooltip: string;
  readonly shortcut?: string;
  readonly pressed?: boolean;
  readonly disabled?: boolean;
  readonly onClick: () => void;
  readonly children: ReactNode;
}

function BarButton({ label, tooltip, shortcut, pressed, disabled, onClick, children }: BarButtonProps) {
  return (
    <Tooltip.Root>
      <Tooltip.Trigger asChild>
        <button
          type="button"
          className="search-button"
          aria-label={label}
          aria-pressed={pressed}
          disabled={disabled}
          onClick={onClick}
        >
          {children}
        </button>
      </Tooltip.Trigger>
      <Tooltip.Portal>
        <Tooltip.Content className="search-tooltip" side="bottom" sideOffset={6}>
          {tooltip}
          {shortcut !== undefined && <kbd className="search-tooltip-keys">{shortcut}</kbd>}
        </Tooltip.Content>
      </Tooltip.Portal>
    </Tooltip.Root>
  );
}

function MagnifierIcon() {
  return (
    <svg width="16" height="16" viewBox="0 0 16 16" fill="none" stroke="currentColor" strokeWidth="1.5">
      <circle cx="7" cy="7" r="4.5" />
      <path d="M10.5 10.5 14 14" strokeLinecap="round" />
    </svg>
  );
}

function ChevronIcon({ up }: { up: boolean }) {
  return (
    <svg width="16" height="16" viewBox="0 0 16 16" fill="none" stroke="currentColor" strokeWidth="1.5">
      <path d={up ? "M4 10l4-4 4 4" : "M4 6l4 4 4-4"} strokeLinecap="round" strokeLinejoin="round" />
    </svg>
  );
}

function CloseIcon() {
  return (
    <svg width="16" height="16" viewBox="0 0 16 16" fill="none" stroke="currentColor" strokeWidth="1.5">
      <path d="M4 4l8 8M12 4l-8 8" strokeLinecap="round" />
    </svg>
  );
}
