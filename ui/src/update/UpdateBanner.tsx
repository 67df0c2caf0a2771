import { Tooltip } from "radix-ui";
import { useStore } from "../state/useStore";
import { type Updater, bannerVisible } from "./updater";
import "./update.css";

const UpdateIcon = () => (
  <svg width="16" height="16" viewBox="0 0 16 16" aria-hidden="true">
    <path d="M8 2v8M4.5 6.5 8 10l3.5-3.5M3 13h10" fill="none" stroke="currentColor" strokeWidth="1.5" strokeLinecap="round" />
  </svg>
);

/** Announces a downloaded update until it is installed or put off with "Later". */
export function UpdateBanner({ updater }: { readonly updater: Updater }) {
  const state = useStore(updater.state);
  if (!bannerVisible(state)) return null;
  return (
    <div className="update-banner" role="status">
      <UpdateIcon />
      <span className="update-banner-text">Update ready — restart to install</span>
      <Tooltip.Root>
        <Tooltip.Trigger asChild>
          <button type="button" className="update-banner-restart" onClick={() => void updater.install()}>
            Restart
          </button>
        </Tooltip.Trigger>
        <Tooltip.Portal>
          <Tooltip.Content className="tooltip" sideOffset={6}>
            {`Install Korvia Viewer ${state.ready} and restart`}
          </Tooltip.Content>
        </Tooltip.Portal>
      </Tooltip.Root>
      <button type="button" className="update-banner-later" aria-label="Later" title="Later" onClick={() => updater.hideBanner()}>
        Later
      </button>
    </div>
  );
}
