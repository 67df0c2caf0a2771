// Search operations for the toolbar, the menus and the keyboard shortcuts.
import { Store } from "../state/store";
import { viewerController } from "../state/viewer";
import { clearSearch, openSearch, searchState, stepMatch } from "./searchState";

/** Raised to ask the open search bar to focus its input and select its text. */
export const searchFocusRequests = new Store<{ readonly seq: number }>({ seq: 0 });

/** Ctrl+F: opens the bar, or selects the text of its input when it is already open. */
export function findShortcut(): void {
  if (searchState.get().open) searchFocusRequests.set({ seq: searchFocusRequests.get().seq + 1 });
  else openSearch();
}

/**
 * The toolbar's "Find" button: opens the bar, or, when open, clears the search and gives the focus
 * back to the page view (the bar keeps the typed text for when it opens again).
 */
export function findButton(): void {
  if (!searchState.get().open) {
    openSearch();
    return;
  }
  clearSearch();
  viewerController.get()?.focus();
}

/** F3 and Shift+F3. */
export function findNext(): void {
  stepMatch(1);
}

export function findPrevious(): void {
  stepMatch(-1);
}
