// The keyboard table of the window.
import { busyStore } from "../state/messages";
import { focusPageNumberField } from "../viewer/PageNumberField";
import * as act from "./actions";
import { shellHooks } from "./hooks";
import { runKey, keyName, type KeyOrigin, type ShortcutTable } from "./keys";
import type { Shell } from "./shell";

const MARKUP_STEP = 1;
const MARKUP_BIG_STEP = 10;

function whenReady(shell: Shell, run: () => void): () => boolean {
  return () => {
    if (!act.readyDoc(shell)) return false;
    run();
    return true;
  };
}

function moveMarkup(dx: number, dy: number): () => boolean {
  return () => shellHooks.get().moveSelectedMarkup?.(dx, dy) ?? false;
}

export function shortcutTable(shell: Shell): ShortcutTable {
  const hooks = () => shellHooks.get();
  const focusPageField = () => {
    if (!focusPageNumberField()) act.openMoreMenu();
  };
  const pageOp = (op: (doc: NonNullable<ReturnType<typeof act.readyDoc>>) => void) => () => {
    const doc = act.readyDoc(shell);
    if (doc) op(doc);
  };
  const nothing = () => true;

  return {
    "Ctrl+O": () => shell.openFromUi(),
    "Ctrl+S": () => void act.saveActive(shell, "save"),
    "Ctrl+Shift+S": () => void act.saveActive(shell, "saveAs"),
    "Ctrl+W": () => act.closeActive(shell),
    "Ctrl+F4": () => act.closeActive(shell),
    "Ctrl+Tab": () => shell.tabs.cycle(1),
    "Ctrl+PageDown": () => shell.tabs.cycle(1),
    "Ctrl+Shift+Tab": () => shell.tabs.cycle(-1),
    "Ctrl+PageUp": () => shell.tabs.cycle(-1),
    "Ctrl+F": whenReady(shell, act.findShortcut),
    F3: act.findNext,
    "Shift+F3": act.findPrevious,
    "Ctrl+G": whenReady(shell, focusPageField),
    "Alt+ArrowUp": () => act.stepPage(-1),
    "Alt+ArrowDown": () => act.stepPage(1),
    "Ctrl+R": pageOp((doc) => hooks().rotatePages?.(doc, 90)),
    "Ctrl+L": pageOp((doc) => hooks().rotatePages?.(doc, -90)),
    "Ctrl+Shift+A": whenReady(shell, () => hooks().toggleMarkupToolbar?.()),
    Delete: (origin) => {
      if (origin === "editable") return false;
      if (hooks().deleteSelectedMarkup?.()) return true;
      const doc = act.readyDoc(shell);
      const { deletePages, selectedPageCount } = hooks();
      if (!doc || !deletePages || (selectedPageCount?.(doc) ?? 0) === 0) return false;
      deletePages(doc);
      return true;
    },
    Backspace: () => hooks().deleteSelectedMarkup?.() ?? false,
    Escape: () => hooks().markupEscape?.() ?? false,
    ArrowLeft: moveMarkup(-MARKUP_STEP, 0),
    ArrowRight: moveMarkup(MARKUP_STEP, 0),
    ArrowUp: moveMarkup(0, -MARKUP_STEP),
    ArrowDown: moveMarkup(0, MARKUP_STEP),
    "Shift+ArrowLeft": moveMarkup(-MARKUP_BIG_STEP, 0),
    "Shift+ArrowRight": moveMarkup(MARKUP_BIG_STEP, 0),
    "Shift+ArrowUp": moveMarkup(0, -MARKUP_BIG_STEP),
    "Shift+ArrowDown": moveMarkup(0, MARKUP_BIG_STEP),
    "Ctrl+Z": (origin) => origin !== "editable" && (act.undo(shell), true),
    "Ctrl+Y": (origin) => origin !== "editable" && (act.redo(shell), true),
    "Ctrl+Shift+Z": (origin) => origin !== "editable" && (act.redo(shell), true),
    "Ctrl+P": whenReady(shell, () => hooks().print?.()),
    "Ctrl+Alt+S": (origin) => origin !== "editable" && (act.toggleSidebar(), true),
    "Ctrl+=": () => act.zoom("in"),
    "Ctrl+-": () => act.zoom("out"),
    "Ctrl+0": () => act.setZoom(1),
    "Ctrl+1": () => act.setZoomMode("fit-width"),
    "Ctrl+2": () => act.setZoomMode("fit-page"),
    "Ctrl+Shift+D": () => act.toggleDarkPages(),
    "Ctrl+Shift+R": nothing,
    "Ctrl+Shift+P": nothing,
    F5: nothing,
    "Ctrl+F5": nothing,
    "Shift+F5": nothing,
  };
}

function originOf(target: EventTarget | null): KeyOrigin {
  if (!(target instanceof Element)) return "page";
  if (target.closest('[role="dialog"], [role="alertdialog"]')) return "dialog";
  if (target.closest("input, textarea, select, [contenteditable]:not([contenteditable='false'])")) return "editable";
  return "page";
}

/** One capture-phase key-down listener on the window handles every shortcut. */
export function installShortcuts(shell: Shell, target: Window = window): () => void {
  const table = shortcutTable(shell);
  const onKey = (event: KeyboardEvent) => {
    const name = keyName(event);
    // The busy overlay blocks all input; the reserved keys still must not reload the UI.
    if (busyStore.get().message !== null) {
      event.preventDefault();
      event.stopPropagation();
      return;
    }
    if (runKey(name, originOf(event.target), table)) event.preventDefault();
  };
  target.addEventListener("keydown", onKey, { capture: true });
  return () => target.removeEventListener("keydown", onKey, { capture: true });
}
