export const APP_NAME = "Korvia Viewer";

/** "● report.pdf — Korvia Viewer" with unsaved changes; just the program name without a tab. */
export function windowTitle(active: { readonly title: string; readonly dirty: boolean } | null): string {
  if (!active) return APP_NAME;
  return `${active.dirty ? "\u25CF " : ""}${active.title} \u2014 ${APP_NAME}`;
}
