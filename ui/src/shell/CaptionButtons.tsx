import { closeWindow, minimizeWindow, toggleMaximizeWindow } from "../host/window";
import { useStore } from "../state/useStore";
import { CloseIcon, MaximizeIcon, MinimizeIcon, RestoreIcon } from "./icons";
import { useShell } from "./ShellContext";

function ignoreFailure(action: () => Promise<void>): () => void {
  return () => {
    action().catch((err: unknown) => console.warn("[window]", err));
  };
}

export function CaptionButtons() {
  const { shell } = useShell();
  const { maximized } = useStore(shell.chrome);
  return (
    <div className="caption-buttons">
      <button type="button" className="caption-button" aria-label="Minimize" title="Minimize" onClick={ignoreFailure(minimizeWindow)}>
        <MinimizeIcon />
      </button>
      <button
        type="button"
        className="caption-button"
        aria-label={maximized ? "Restore" : "Maximize"}
        title={maximized ? "Restore" : "Maximize"}
        onClick={ignoreFailure(toggleMaximizeWindow)}
      >
        {maximized ? <RestoreIcon /> : <MaximizeIcon />}
      </button>
      <button type="button" className="caption-button caption-close" aria-label="Close" title="Close" onClick={ignoreFailure(closeWindow)}>
        <CloseIcon />
      </button>
    </div>
  );
}
