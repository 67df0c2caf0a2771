// The shell's start-up, once, when the UI mounts.
import { onOpenFiles, platformInfo, recentList, takePendingFiles } from "../host/commands";
import {
  destroyWindow,
  isWindowMaximized,
  onCloseRequested,
  onMaximizedChange,
  setCloseGuard,
  setWindowTitle,
  showWindow,
} from "../host/window";
import { afterFirstFrame } from "./firstFrame";
import type { Shell } from "./shell";
import { windowTitle } from "./windowTitle";

const QUIET_UPDATE_CHECK_MS = 5000;

function warn(what: string): (err: unknown) => void {
  return (err) => console.warn(`[shell] ${what} failed`, err);
}

/** Keeps the window title in step with the active tab's title and unsaved state. */
function followWindowTitle(shell: Shell): () => void {
  let last = "";
  const update = () => {
    const active = shell.tabs.active;
    const title = windowTitle(active ? { title: active.title, dirty: active.dirty } : null);
    if (title === last) return;
    last = title;
    setWindowTitle(title).catch(warn("setting the title"));
  };
  update();
  return shell.tabs.state.subscribe(update);
}

/** The close guard: dirty tabs are closed in turn; one refusal keeps the window open. */
export function runCloseGuard(shell: Shell): Promise<boolean> {
  return shell.tabs.guardWindowClose();
}

/**
 * Files named at launch, and those a later launch hands over. Called as soon as the shell exists,
 * before the first screen is rendered, so a file's opening runs beside that render; `onFiles` runs
 * first whenever files arrive (the app starts the engine's worker there).
 */
export function receiveLaunchFiles(shell: Shell, onFiles: () => void = () => {}): () => void {
  const open = (paths: readonly string[]) => {
    if (paths.length === 0) return;
    onFiles();
    shell.openPaths(paths);
  };
  takePendingFiles().then(open, warn("take_pending_files"));
  return onOpenFiles(open);
}

export function startShell(shell: Shell): () => void {
  const stops: (() => void)[] = [];

  recentList().then(
    (list) => shell.tabs.setRecent(list),
    () => {},
  );

  platformInfo().then((info) => {
    const root = document.documentElement;
    root.dataset.os = info.os;
    if (info.backdrop) root.dataset.backdrop = "true";
    shell.chrome.set({ os: info.os, backdrop: info.backdrop, captionButtons: shell.host && info.os !== "macos" });
  }, warn("platform_info"));

  afterFirstFrame(() => {
    // Read back by the launch benchmark.
    performance.mark("korvia-first-frame");
    showWindow().catch(warn("showing the window"));
  });

  isWindowMaximized().then((maximized) => shell.chrome.set({ maximized }), warn("window_is_maximized"));
  stops.push(onMaximizedChange((maximized) => shell.chrome.set({ maximized })));

  setCloseGuard(true).catch(warn("the close guard"));
  stops.push(
    onCloseRequested(() => {
      void runCloseGuard(shell).then((close) => {
        if (close) destroyWindow().catch(warn("closing the window"));
      });
    }),
  );

  stops.push(followWindowTitle(shell));

  const updateTimer = setTimeout(() => shell.features.get().checkForUpdates?.(), QUIET_UPDATE_CHECK_MS);
  stops.push(() => clearTimeout(updateTimer));

  return () => {
    for (const stop of stops) stop();
  };
}
