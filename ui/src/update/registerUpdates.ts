// Plugs the updater into the shell: the quiet start-up check and the "More" menu's update item,
// which follows the update state.
import { registerShellHooks } from "../shell/hooks";
import { type Updater, updateMenuItem } from "./updater";

export function registerUpdates(updater: Updater): () => void {
  const publish = () => {
    const item = updateMenuItem(updater.state.get());
    registerShellHooks({
      checkForUpdates: () => void updater.check(true),
      updateMenu: {
        label: item.label,
        disabled: item.disabled,
        run: () => void (item.install ? updater.install() : updater.check(false)),
      },
    });
  };
  publish();
  return updater.state.subscribe(publish);
}
