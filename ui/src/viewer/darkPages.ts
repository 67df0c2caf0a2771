// The dark-pages switch: one for every tab, kept in local storage.
import { Store } from "../state/store";
import { DARK_PAGES_KEY } from "./constants";

export interface DarkPagesState {
  readonly on: boolean;
}

function storage(): Storage | null {
  try {
    return typeof localStorage === "undefined" ? null : localStorage;
  } catch {
    return null;
  }
}

export function loadDarkPages(): boolean {
  try {
    return storage()?.getItem(DARK_PAGES_KEY) === "1";
  } catch {
    return false;
  }
}

export const darkPagesStore = new Store<DarkPagesState>({ on: loadDarkPages() });

export function setDarkPages(on: boolean): void {
  darkPagesStore.set({ on });
  try {
    storage()?.setItem(DARK_PAGES_KEY, on ? "1" : "0");
  } catch {
    // A full or blocked storage only costs the setting on the next start.
  }
}

export function toggleDarkPages(): void {
  setDarkPages(!darkPagesStore.get().on);
}
