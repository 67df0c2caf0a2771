// What the menus, buttons and keys do. Actions on a document act on the active tab's session.
import { openThirdPartyNotices, sendFeedback } from "../host/commands";
import * as search from "../search/commands";
import type { DocumentSession } from "../session/documentSession";
import type { PageCommands } from "../session/pageCommands";
import type { ZoomMode } from "../session/viewerState";
import { errorMessage } from "./errors";
import { pickPdfFiles } from "./filePicking";
import { toastPageCommands } from "./pageCommands";
import { saveTab } from "./save";
import type { Shell } from "./shell";
import type { SaveMode } from "./tabStore";

export async function saveActive(shell: Shell, mode: SaveMode): Promise<boolean> {
  const tab = shell.tabs.active;
  const routine = shell.features.get().saveRoutine;
  if (!routine || tab?.status !== "ready") return false;
  return saveTab(shell, routine, tab.id, mode);
}

export function closeActive(shell: Shell): void {
  const tab = shell.tabs.active;
  if (tab) void shell.tabs.close(tab.id);
}

/** Runs `run` on the active session; answers whether there was one. */
function onActive(shell: Shell, run: (session: DocumentSession) => void): boolean {
  const session = shell.activeSession;
  if (session) run(session);
  return session !== null;
}

/** The page commands of a session in this shell: toasts for messages, the shell's file picker. */
export function sessionPageCommands(shell: Shell, session: DocumentSession): PageCommands {
  const { showToast } = shell.messages;
  return toastPageCommands(session, showToast, () => pickPdfFiles(shell.host, showToast));
}

export function pageCommandsOfActive(shell: Shell): PageCommands | null {
  const session = shell.activeSession;
  return session && sessionPageCommands(shell, session);
}

export function zoom(shell: Shell, action: "in" | "out"): void {
  onActive(shell, (s) => (action === "in" ? s.viewer.get()?.zoomIn() : s.viewer.get()?.zoomOut()));
}

export function setZoomMode(shell: Shell, mode: ZoomMode): void {
  onActive(shell, (s) => s.viewer.get()?.setZoomMode(mode));
}

export function setZoom(shell: Shell, scale: number): void {
  onActive(shell, (s) => s.viewer.get()?.setZoom(scale));
}

export function stepPage(shell: Shell, delta: -1 | 1): void {
  onActive(shell, (s) => s.viewer.get()?.stepPage(delta));
}

export function toggleSidebar(shell: Shell): void {
  shell.sidebar.set({ open: !shell.sidebar.get().open });
}

export function findShortcut(shell: Shell): boolean {
  return onActive(shell, search.findShortcut);
}

export function findButton(shell: Shell): void {
  onActive(shell, search.findButton);
}

export function findNext(shell: Shell): void {
  onActive(shell, search.findNext);
}

export function findPrevious(shell: Shell): void {
  onActive(shell, search.findPrevious);
}

export function toggleDarkPages(shell: Shell): void {
  const { darkPages } = shell.switches;
  darkPages.set({ on: !darkPages.get().on });
}

export function toggleHideMarkup(shell: Shell): void {
  const { hideMarkup } = shell.switches;
  hideMarkup.set({ hidden: !hideMarkup.get().hidden });
}

export function openAbout(shell: Shell): void {
  shell.overlays.set({ aboutOpen: true, moreOpen: false });
}

export function undo(shell: Shell): void {
  onActive(shell, ({ document }) => document.canUndo && document.undo());
}

export function redo(shell: Shell): void {
  onActive(shell, ({ document }) => document.canRedo && document.redo());
}

export function feedback(shell: Shell): void {
  sendFeedback().catch((err: unknown) => shell.messages.showToast(errorMessage(err)));
}

export function notices(shell: Shell): void {
  openThirdPartyNotices().catch((err: unknown) => shell.messages.showToast(errorMessage(err)));
}

export function openMoreMenu(shell: Shell): void {
  shell.overlays.set({ moreOpen: true });
}
