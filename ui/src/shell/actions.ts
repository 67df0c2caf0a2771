// What the menus, buttons and keys do.
import { showToast } from "../state/messages";
import { viewerController } from "../state/viewer";
import type { ZoomMode } from "../state/viewer";
import { toggleDarkPages } from "../viewer/darkPages";
import { sidebarState } from "../sidebar/sidebarState";
import { openThirdPartyNotices, sendFeedback } from "../host/commands";
import { errorMessage } from "./errors";
import { saveTab } from "./save";
import { shellHooks } from "./hooks";
import type { Shell, ShellDocument } from "./shell";
import { shellUiStore, hideMarkupStore } from "./shellState";
import type { SaveMode } from "./tabStore";

export function readyDoc(shell: Shell): ShellDocument | null {
  const tab = shell.tabs.active;
  return tab?.status === "ready" && tab.doc ? tab.doc : null;
}

export async function saveActive(shell: Shell, mode: SaveMode): Promise<boolean> {
  const tab = shell.tabs.active;
  const routine = shellHooks.get().saveRoutine;
  if (!routine || tab?.status !== "ready") return false;
  return saveTab(shell, routine, tab.id, mode);
}

export function closeActive(shell: Shell): void {
  const tab = shell.tabs.active;
  if (tab) void shell.tabs.close(tab.id);
}

export function zoom(action: "in" | "out"): void {
  const controller = viewerController.get();
  if (action === "in") controller?.zoomIn();
  else controller?.zoomOut();
}

export function setZoomMode(mode: ZoomMode): void {
  viewerController.get()?.setZoomMode(mode);
}

export function setZoom(scale: number): void {
  viewerController.get()?.setZoom(scale);
}

export function stepPage(delta: -1 | 1): void {
  viewerController.get()?.stepPage(delta);
}

export function toggleSidebar(): void {
  sidebarState.set({ open: !sidebarState.get().open });
}

export { findButton, findNext, findPrevious, findShortcut } from "../search/commands";
export { toggleDarkPages };

export function toggleHideMarkup(): void {
  hideMarkupStore.set({ hidden: !hideMarkupStore.get().hidden });
}

export function openAbout(): void {
  shellUiStore.set({ aboutOpen: true, moreOpen: false });
}

export function undo(shell: Shell): void {
  const doc = readyDoc(shell);
  if (doc?.canUndo) doc.undo?.();
}

export function redo(shell: Shell): void {
  const doc = readyDoc(shell);
  if (doc?.canRedo) doc.redo?.();
}

export function feedback(): void {
  sendFeedback().catch((err: unknown) => showToast(errorMessage(err)));
}

export function notices(): void {
  openThirdPartyNotices().catch((err: unknown) => showToast(errorMessage(err)));
}

export function openMoreMenu(): void {
  shellUiStore.set({ moreOpen: true });
}
