import { useEffect, useState } from "react";
import { Dialog } from "radix-ui";
import { appInfo, openThirdPartyNotices } from "../host/commands";
import { useStore } from "../state/useStore";
import { ABOUT_COMPONENTS, displayLink } from "./aboutComponents";
import { errorMessage } from "./errors";
import { Logo } from "./Logo";
import { useShell } from "./ShellContext";

export function AboutDialog() {
  const { shell } = useShell();
  const { aboutOpen } = useStore(shell.overlays);
  const [version, setVersion] = useState<string | null>(null);

  useEffect(() => {
    if (!aboutOpen || version !== null) return;
    appInfo().then(
      (info) => setVersion(info.version),
      (err: unknown) => console.warn("[about] app_info failed", err),
    );
  }, [aboutOpen, version]);

  const openNotices = () => {
    openThirdPartyNotices().catch((err: unknown) => shell.messages.showToast(errorMessage(err)));
  };

  return (
    <Dialog.Root open={aboutOpen} onOpenChange={(open) => shell.overlays.set({ aboutOpen: open })}>
      <Dialog.Portal>
        <Dialog.Overlay className="dialog-overlay" />
        <Dialog.Content className="dialog about-dialog" aria-describedby={undefined}>
          <div className="about-head">
            <Logo size={56} />
            <div>
              <Dialog.Title className="dialog-title">Korvia Viewer</Dialog.Title>
              <p className="about-version">
                {version !== null && `Version ${version} · `}A fast, clean PDF reader
              </p>
            </div>
          </div>
          <div className="about-notices">
            <h3>Third-party software</h3>
            <button type="button" className="button" onClick={openNotices}>
              Third-party notices
            </button>
          </div>
          <ul className="about-components">
            {ABOUT_COMPONENTS.map((c) => (
              <li key={c.name}>
                <span className="about-component-name">{c.name}</span>
                <span className="about-component-licence">{c.licence}</span>
                {c.note && <span className="about-component-note">{c.note}</span>}
                {/* The web view opens no other pages, so the address is shown for the user to copy. */}
                <span className="about-component-link">{displayLink(c.link)}</span>
              </li>
            ))}
          </ul>
          <Dialog.Close className="dialog-close" aria-label="Close">
            ×
          </Dialog.Close>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
