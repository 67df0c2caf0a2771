import { useStore } from "../state/useStore";
import { useShell } from "./ShellContext";

export function DropOverlay() {
  const { shell } = useShell();
  const { dropOverlay } = useStore(shell.overlays);
  if (!dropOverlay) return null;
  return (
    <div className="drop-overlay" aria-hidden="true">
      <div className="drop-overlay-box">Drop to open</div>
    </div>
  );
}
