// Search operations of a session for the toolbar, the menus and the keyboard shortcuts.
import type { DocumentSession } from "../session/documentSession";

/** Ctrl+F: opens the bar, or selects the text of its input when it is already open. */
export function findShortcut(session: DocumentSession): void {
  if (session.search.store.get().open) {
    session.searchFocusRequests.set({ seq: session.searchFocusRequests.get().seq + 1 });
  } else {
    session.search.openSearch();
  }
}

/**
 * The toolbar's "Find" button: opens the bar, or, when open, clears the search and gives the focus
 * back to the page view (the bar keeps the typed text for when it opens again).
 */
export function findButton(session: DocumentSession): void {
  if (!session.search.store.get().open) {
    session.search.openSearch();
    return;
  }
  session.search.clearSearch();
  session.viewer.get()?.focus();
}

/** F3 and Shift+F3. */
export function findNext(session: DocumentSession): void {
  session.search.stepMatch(1);
}

export function findPrevious(session: DocumentSession): void {
  session.search.stepMatch(-1);
}
