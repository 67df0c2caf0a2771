// Window operations. The window has no system frame, so the UI asks the host for each of them;
// without the host they do nothing, except the title, which becomes the page title.
import { hasHost, invoke, listen, type Unlisten } from "./bridge";

async function windowCommand(command: string, args: Record<string, unknown> = {}): Promise<void> {
  if (hasHost()) await invoke<null>(command, args);
}

export const showWindow = () => windowCommand("window_show");
export const minimizeWindow = () => windowCommand("window_minimize");
export const toggleMaximizeWindow = () => windowCommand("window_toggle_maximize");
/** Asks the window to close; with the close guard on, the host answers with `close-requested`. */
export const closeWindow = () => windowCommand("window_close");
/** Closes the window without asking the close guard again. */
export const destroyWindow = () => windowCommand("window_destroy");
export const startResizeTop = () => windowCommand("window_start_resize_top");
export const setCloseGuard = (enabled: boolean) => windowCommand("window_set_close_guard", { enabled });

export async function setWindowTitle(title: string): Promise<void> {
  if (hasHost()) await invoke<null>("window_set_title", { title });
  else if (typeof document !== "undefined") document.title = title;
}

export async function isWindowMaximized(): Promise<boolean> {
  return hasHost() ? invoke<boolean>("window_is_maximized") : false;
}

export function onMaximizedChange(handler: (maximized: boolean) => void): Unlisten {
  return listen<{ maximized: boolean }>("window-maximized", (payload) => handler(payload.maximized === true));
}

export function onCloseRequested(handler: () => void): Unlisten {
  return listen<unknown>("close-requested", () => handler());
}

/** Starts moving the window with the pressed pointer (title-bar drag). */
export const startMoveWindow = () => windowCommand("window_start_move");
