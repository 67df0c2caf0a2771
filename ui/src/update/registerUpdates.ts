// What the updater gives the shell: the quiet start-up check and the "More" menu's update item,
// which follows the update state. `publish` receives them again whenever the item changes.
import { type Updater, updateMenuItem } from "./updater";

export interface UpdateFeatures {
  readonly checkForUpdates: () => void;
  readonly updateMenu: { readonly label: string; readonly disabled: boolean; readonly run: () => void };
}

export function registerUpdates(updater: Updater, publish: (features: UpdateFeatures) => void): () => void {
  const send = () => {
    const item = updateMenuItem(updater.state.get());
    publish({
      checkForUpdates: () => void updater.check(true),
      updateMenu: {
        label: item.label,
        disabled: item.disabled,
        run: () => void (item.install ? updater.install() : updater.check(false)),
      },
    });
  };
  send();
  return updater.state.subscribe(send);
}
