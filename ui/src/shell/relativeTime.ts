const MINUTE = 60_000;
const HOUR = 60 * MINUTE;
const DAY = 24 * HOUR;
const WEEK = 7 * DAY;

/** "Just now", minutes, hours or days ago in the locale's words, else the locale's date. */
export function relativeTime(openedAt: number, now: number, locale?: string): string {
  const elapsed = now - openedAt;
  if (elapsed < MINUTE) return "Just now";
  const words = new Intl.RelativeTimeFormat(locale, { numeric: "auto" });
  if (elapsed < HOUR) return words.format(-Math.floor(elapsed / MINUTE), "minute");
  if (elapsed < DAY) return words.format(-Math.floor(elapsed / HOUR), "hour");
  if (elapsed < WEEK) return words.format(-Math.floor(elapsed / DAY), "day");
  return new Date(openedAt).toLocaleDateString(locale);
}

/** The path up to its last separator ("/" or "\\"), or "" when it has none. */
export function folderOf(path: string): string {
  const cut = Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\"));
  return cut < 0 ? "" : path.slice(0, cut);
}

/** The last path component. */
export function baseName(path: string): string {
  const cut = Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\"));
  return path.slice(cut + 1);
}
