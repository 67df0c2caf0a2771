// The display switches every tab shows through: one dark-pages switch (kept in local storage) and
// one hide-markup switch (not kept) for the whole window. The app makes them once and hands them
// to each DocumentSession.
import { Store } from "../state/store";

export const DARK_PAGES_KEY = "korvia.darkPages";

export interface DarkPagesState {
  readonly on: boolean;
}

export interface HideMarkupState {
  readonly hidden: boolean;
}

export interface DisplaySwitches {
  readonly darkPages: Store<DarkPagesState>;
  /** Hides markup on pages and thumbnails; printing ignores it. */
  readonly hideMarkup: Store<HideMarkupState>;
}

/** The part of the Web Storage interface used here. */
export interface SwitchStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

function browserStorage(): SwitchStorage | null {
  try {
    return typeof localStorage === "undefined" ? null : localStorage;
  } catch {
    return null;
  }
}

export function loadDarkPages(storage: SwitchStorage | null): boolean {
  try {
    return storage?.getItem(DARK_PAGES_KEY) === "1";
  } catch {
    return false;
  }
}

/** The dark-pages switch loaded from `storage`; every change is written back. */
export function createDarkPages(storage: SwitchStorage | null): Store<DarkPagesState> {
  const store = new Store<DarkPagesState>({ on: loadDarkPages(storage) });
  store.subscribe(({ on }) => {
    try {
      storage?.setItem(DARK_PAGES_KEY, on ? "1" : "0");
    } catch {
      // A full or blocked storage only costs the setting on the next start.
    }
  });
  return store;
}

export function createDisplaySwitches(storage: SwitchStorage | null = browserStorage()): DisplaySwitches {
  return {
    darkPages: createDarkPages(storage),
    hideMarkup: new Store<HideMarkupState>({ hidden: false }),
  };
}
