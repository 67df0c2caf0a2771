// The updater of this page, on the host's update commands.
import { updateCheck, updateInstall } from "../host/commands";
import { showToast } from "../state/messages";
import { Updater } from "./updater";

export function createHostUpdater(): Updater {
  return new Updater({ checkCommand: updateCheck, installCommand: updateInstall, toast: showToast });
}
