import { type KeyboardEvent, type ReactNode, useEffect, useRef, useState } from "react";
import { Tooltip } from "radix-ui";
import type { DocumentSession } from "../session/documentSession";
import { isBlankQuery } from "../session/searchController";
import { useStore } from "../state/useStore";
import { searchCountOf } from "./count";
import "./search.css";

export const SEARCH_DEBOUNCE_MS = 180;

/** Find in document, floating over the page view of the session's document. */
export function SearchBar({ session }: { session: DocumentSession }) {
  const { search: controller, document } = session;
  const state = useStore(controller.store);
  const { seq: focusSeq } = useStore(session.searchFocusRequests);
  const [text, setText] = useState(() => controller.store.get().query);
  const inputRef = useRef<HTMLInputElement>(null);
  const seen = useRef({ open: state.open, focusSeq });

  const search = (query: string): void => {
    void controller.runSearch(document, query, session.searchFromPage);
  };
  const stepMatch = (direction: 1 | -1): void => controller.stepMatch(direction);
  const focusView = (): void => session.viewer.get()?.focus();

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
      () => void controller.runSearch(document, text, session.searchFromPage, { typed: true }),
      SEARCH_DEBOUNCE_MS,
    );
    return () => clearTimeout(timer);
  }, [state.open, text, state.query, document, controller, session]);

  useEffect(
    () =>
      document.subscribe(() => {
        const { open, query } = controller.store.get();
        if (open && !isBlankQuery(query)) void controller.runSearch(document, query, session.searchFromPage);
      }),
    [document, controller, session],
  );

  if (!state.open) return null;

  const close = (): void => {
    controller.clearSearch();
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
      <div
        className="search-bar"
        role="search"
        aria-label="Search"
        aria-busy={state.searching}
        onKeyDown={onBarKey}
      >
        <span className="search-icon" aria-hidden="true">
          <MagnifierIcon />
        </span>
        {state.searching && <SearchProgress progress={state.progress} />}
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
          onChange={(event) => {
            controller.hold();
            setText(event.target.value);
          }}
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
            controller.setCaseSensitive(!state.caseSensitive);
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

/**
 * How far the running search has come, as a line along the bar's lower edge. It changes only when
 * the search publishes its state, a few times a second: a moving indicator would have the whole
 * window drawn again on every frame.
 */
function SearchProgress({ progress }: { progress: number }) {
  const percent = Math.round(progress * 100);
  return (
    <span
      className="search-progress"
      role="progressbar"
      aria-label="Searching"
      aria-valuemin={0}
      aria-valuemax={100}
      aria-valuenow={percent}
    >
      <span className="search-progress-done" style={{ width: `${percent}%` }} />
    </span>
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
