// The keyboard table of the window.
import type { DocumentSession } from "../session/documentSession";
import * as act from "./actions";
import { runKey, keyName, type KeyOrigin, type ShortcutTable } from "./keys";
import type { Shell } from "./shell";

const MARKUP_STEP = 1;
const MARKUP_BIG_STEP = 10;

export function shortcutTable(shell: Shell): ShortcutTable {
  const features = () => shell.features.get();
  /** A key that acts on the active session; not handled without one. */
  const withSession = (run: (session: DocumentSession) => void) => () => {
    const session = shell.activeSession;
    if (!session) return false;
    run(session);
    return true;
  };
  const markupKey = (run: (session: DocumentSession) => boolean | undefined) => () => {
    const session = shell.activeSession;
    return session !== null && (run(session) ?? false);
  };
  const moveMarkup = (dx: number, dy: number) =>
    markupKey((session) => features().moveSelectedMarkup?.(session, dx, dy));
  const focusPageField = () => {
    const input = shell.pageNumberField.element;
    if (input) input.focus();
    else act.openMoreMenu(shell);
  };
  const pageOp = (op: (commands: ReturnType<typeof act.sessionPageCommands>) => void) => () => {
    const commands = act.pageCommandsOfActive(shell);
    if (commands) op(commands);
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
    "Ctrl+F": () => act.findShortcut(shell),
    F3: () => act.findNext(shell),
    "Shift+F3": () => act.findPrevious(shell),
    "Ctrl+G": withSession(focusPageField),
    "Alt+ArrowUp": () => act.stepPage(shell, -1),
    "Alt+ArrowDown": () => act.stepPage(shell, 1),
    "Ctrl+R": pageOp((commands) => void commands.rotatePages(90)),
    "Ctrl+L": pageOp((commands) => void commands.rotatePages(-90)),
    "Ctrl+Shift+A": withSession(() => features().toggleMarkupToolbar?.()),
    Delete: (origin) => {
      if (origin === "editable") return false;
      const session = shell.activeSession;
      if (!session) return false;
      if (features().deleteSelectedMarkup?.(session)) return true;
      if (session.document.selection.get().ids.size === 0) return false;
      void act.sessionPageCommands(shell, session).deletePages();
      return true;
    },
    Backspace: markupKey((session) => features().deleteSelectedMarkup?.(session)),
    Escape: markupKey((session) => features().markupEscape?.(session)),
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
    "Ctrl+P": withSession((session) => features().print?.(session)),
    "Ctrl+Alt+S": (origin) => origin !== "editable" && (act.toggleSidebar(shell), true),
    "Ctrl+=": () => act.zoom(shell, "in"),
    "Ctrl+-": () => act.zoom(shell, "out"),
    "Ctrl+0": () => act.setZoom(shell, 1),
    "Ctrl+1": () => act.setZoomMode(shell, "fit-width"),
    "Ctrl+2": () => act.setZoomMode(shell, "fit-page"),
    "Ctrl+Shift+D": () => act.toggleDarkPages(shell),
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
    if (shell.messages.busyBlocksInput()) {
      event.preventDefault();
      event.stopPropagation();
      return;
    }
    if (runKey(name, originOf(event.target), table)) event.preventDefault();
  };
  target.addEventListener("keydown", onKey, { capture: true });
  return () => target.removeEventListener("keydown", onKey, { capture: true });
}
