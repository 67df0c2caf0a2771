import type { ViewerState, ZoomMode } from "../session/viewerState";

export const ZOOM_PRESETS = [0.5, 0.75, 1, 1.25, 1.5, 2, 3, 4] as const;

export const ZOOM_MODES: readonly { readonly mode: Exclude<ZoomMode, "custom">; readonly label: string; readonly shortcut?: string }[] = [
  { mode: "auto", label: "Automatic" },
  { mode: "fit-width", label: "Fit width", shortcut: "Ctrl 1" },
  { mode: "fit-page", label: "Fit page", shortcut: "Ctrl 2" },
];

export function zoomPercent(zoom: number): string {
  return `${Math.round(zoom * 100)}%`;
}

export function isPresetActive(preset: number, state: Pick<ViewerState, "zoom" | "zoomMode">): boolean {
  return state.zoomMode === "custom" && Math.abs(state.zoom - preset) <= 0.005;
}
