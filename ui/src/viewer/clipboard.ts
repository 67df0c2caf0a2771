// Text copied from the page overlay: ligatures and Arabic presentation forms become plain letters.

const COMPATIBILITY_FORMS = /[\uFB00-\uFB06\uFB50-\uFDFF\uFE70-\uFEFF]/g;

export function normalizeCopiedText(text: string): string {
  return text.replace(/\u0000/g, "").replace(COMPATIBILITY_FORMS, (c) => c.normalize("NFKC"));
}

/** Copy handler for the scroll container: replaces the browser's copy with normalised plain text. */
export function handleCopy(event: ClipboardEvent): void {
  const selection = document.getSelection();
  if (!selection || selection.isCollapsed || !event.clipboardData) return;
  const text = selection.toString();
  if (text === "") return;
  event.clipboardData.setData("text/plain", normalizeCopiedText(text));
  event.preventDefault();
}
