// The "Print margins" setting, kept in local storage. The app's print flow owns the one store.
import { Store } from "../state/store";

export const MARGIN_CHOICES = [0.2, 0.5, 1] as const;
export const DEFAULT_MARGIN_IN = 0.2;
export const PRINT_SETTINGS_KEY = "korvia.print";

export interface PrintSettings {
  readonly marginIn: number;
}

/** The part of the Web Storage interface the setting uses. */
export interface SettingsStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

/** The margin of stored text: only one of the offered values counts, anything else is the default. */
export function parseStoredMargin(text: string | null): number {
  if (text === null) return DEFAULT_MARGIN_IN;
  try {
    const parsed: unknown = JSON.parse(text);
    if (typeof parsed !== "object" || parsed === null) return DEFAULT_MARGIN_IN;
    const value = Number((parsed as { marginIn?: unknown }).marginIn);
    return (MARGIN_CHOICES as readonly number[]).includes(value) ? value : DEFAULT_MARGIN_IN;
  } catch {
    return DEFAULT_MARGIN_IN;
  }
}

export function marginLabel(value: number): string {
  return value === DEFAULT_MARGIN_IN ? `${value} in (default)` : `${value} in`;
}

export function browserStorage(): SettingsStorage | null {
  try {
    return typeof localStorage === "undefined" ? null : localStorage;
  } catch {
    return null;
  }
}

/** The setting loaded from `storage`; every change is written back. */
export function createPrintSettings(storage: SettingsStorage | null): Store<PrintSettings> {
  let stored: string | null = null;
  try {
    stored = storage?.getItem(PRINT_SETTINGS_KEY) ?? null;
  } catch {
    // Storage refused (private mode): the default applies.
  }
  const store = new Store<PrintSettings>({ marginIn: parseStoredMargin(stored) });
  store.subscribe(({ marginIn }) => {
    try {
      storage?.setItem(PRINT_SETTINGS_KEY, JSON.stringify({ marginIn }));
    } catch {
      // Storage refused (private mode, quota): the setting lasts for this run only.
    }
  });
  return store;
}
