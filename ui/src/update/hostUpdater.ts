// The updater of this page: the host's update commands when the desktop host is present; without
// it every check answers "disabled" here, so an install is never offered.
import { hasHost, invoke } from "../host/bridge";
import { type CheckAnswer, Updater } from "./updater";
import { showToast } from "../state/messages";

export function createHostUpdater(): Updater {
  return new Updater({
    checkCommand: () => (hasHost() ? invoke<CheckAnswer>("update_check") : Promise.resolve({ status: "disabled" })),
    installCommand: () => invoke("update_install"),
    toast: showToast,
  });
}
