// The page-number field's text rules.

export function digitCount(n: number): number {
  return String(Math.max(0, Math.floor(n))).length;
}

/** Digits only, cut to as many digits as the page count has. */
export function filterPageInput(text: string, pageCount: number): string {
  return text.replace(/\D+/g, "").slice(0, digitCount(pageCount));
}

/** The page number typed, or null when there is none. */
export function parsePageInput(text: string): number | null {
  const digits = text.replace(/\D+/g, "");
  if (digits === "") return null;
  const n = Number.parseInt(digits, 10);
  return Number.isFinite(n) ? n : null;
}

/** CSS width of the input: room for the page count's digits (at least 2) plus 18 px. */
export function pageInputWidth(pageCount: number): string {
  return `calc(${Math.max(digitCount(pageCount), 2)}ch + 18px)`;
}
