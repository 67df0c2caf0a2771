// The "Print margins" setting, kept in local storage.
import { Store } from "../state/store";

export const MARGIN_CHOICES = [0.2, 0.5, 1] as const;
export const DEFAULT_MARGIN_IN = 0.2;
export const PRINT_SETTINGS_KEY = "korvia.print";

export interface PrintSettings {
  readonly marginIn: number;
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

function readStorage(): string | null {
  try {
    return localStorage.getItem(PRINT_SETTINGS_KEY);
  } catch {
    return null;
  }
}

export const printSettingsStore = new Store<PrintSettings>({ marginIn: parseStoredMargin(readStorage()) });

export function setMarginIn(marginIn: number): void {
  printSettingsStore.set({ marginIn });
  try {
    localStorage.setItem(PRINT_SETTINGS_KEY, JSON.stringify({ marginIn }));
  } catch {
    // Storage refused (private mode, quota): the setting lasts for this run only.
  }
}
