// The sidebar's persisted settings (open, width, tab): one store for the window, made by the app.
import { Store } from "../state/store";

export type SidebarTab = "thumbnails" | "contents";

export interface SidebarStateValue {
  readonly open: boolean;
  readonly width: number;
  readonly tab: SidebarTab;
}

export const SIDEBAR_STORAGE_KEY = "korvia.sidebar";
export const DEFAULT_WIDTH = 208;
export const MIN_WIDTH = 150;
export const MAX_WIDTH = 440;
export const SAVE_DELAY_MS = 250;

export const DEFAULT_SIDEBAR_STATE: SidebarStateValue = {
  open: false,
  width: DEFAULT_WIDTH,
  tab: "thumbnails",
};

export function clampWidth(width: number): number {
  return Math.min(MAX_WIDTH, Math.max(MIN_WIDTH, width));
}

/** Reads the stored JSON; anything unreadable gives the defaults, field by field or as a whole. */
export function parseSidebarState(raw: string | null): SidebarStateValue {
  if (raw === null) return DEFAULT_SIDEBAR_STATE;
  let stored: unknown;
  try {
    stored = JSON.parse(raw);
  } catch {
    return DEFAULT_SIDEBAR_STATE;
  }
  if (typeof stored !== "object" || stored === null || Array.isArray(stored)) {
    return DEFAULT_SIDEBAR_STATE;
  }
  const fields = stored as Record<string, unknown>;
  const width = fields.width;
  const usable = typeof width === "number" && Number.isFinite(width) && width !== 0;
  return {
    open: fields.open === true,
    width: clampWidth(usable ? width : DEFAULT_WIDTH),
    tab: fields.tab === "contents" ? "contents" : "thumbnails",
  };
}

/** The part of the Web Storage interface used here. */
export interface KeyValueStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

function readStored(storage: KeyValueStorage | undefined): string | null {
  try {
    return storage?.getItem(SIDEBAR_STORAGE_KEY) ?? null;
  } catch {
    return null;
  }
}

/**
 * Creates the store loaded from `storage` and writes every change back once no further change has
 * come for SAVE_DELAY_MS. A storage that refuses the write (quota, private mode) only loses the
 * setting, never the session.
 */
export function createSidebarState(storage: KeyValueStorage | undefined): Store<SidebarStateValue> {
  const store = new Store<SidebarStateValue>(parseSidebarState(readStored(storage)));
  let timer: ReturnType<typeof setTimeout> | undefined;
  store.subscribe(() => {
    if (timer !== undefined) clearTimeout(timer);
    timer = setTimeout(() => {
      timer = undefined;
      try {
        storage?.setItem(SIDEBAR_STORAGE_KEY, JSON.stringify(store.get()));
      } catch (err) {
        console.warn("[sidebar] settings not saved:", err);
      }
    }, SAVE_DELAY_MS);
  });
  return store;
}

export function browserStorage(): KeyValueStorage | undefined {
  try {
    return globalThis.localStorage ?? undefined;
  } catch {
    return undefined;
  }
}
