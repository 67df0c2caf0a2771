// The updater of this page, on the host's update commands.
import { updateCheck, updateInstall } from "../host/commands";
import { Updater } from "./updater";

/** The host files open in tabs, in tab order; tabs of dropped browser files have no path. */
export function openFilePaths(tabs: readonly { readonly path?: string }[]): string[] {
  return tabs.flatMap((tab) => (tab.path === undefined ? [] : [tab.path]));
}

/**
 * `openFiles` is read when the install starts, after the guard has closed what the user chose not
 * to keep: the restarted program opens those files again, however they were opened.
 */
export function createHostUpdater(openFiles: () => readonly string[], showToast: (text: string) => void): Updater {
  return new Updater({
    checkCommand: updateCheck,
    installCommand: () => updateInstall(openFiles()),
    toast: showToast,
  });
}
