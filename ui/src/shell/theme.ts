// The colour theme follows the system's light or dark preference, including later changes.
// Styles use `prefers-color-scheme`; the attribute is for code that draws (canvases) and tests.

export type Theme = "light" | "dark";

export function followSystemTheme(root: HTMLElement = document.documentElement): () => void {
  const query = window.matchMedia("(prefers-color-scheme: dark)");
  const apply = () => {
    root.dataset.theme = query.matches ? "dark" : "light";
  };
  apply();
  query.addEventListener("change", apply);
  return () => query.removeEventListener("change", apply);
}
