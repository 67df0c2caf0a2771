import { useStore } from "../state/useStore";
import { shellUiStore } from "./shellState";

export function DropOverlay() {
  const { dropOverlay } = useStore(shellUiStore);
  if (!dropOverlay) return null;
  return (
    <div className="drop-overlay" aria-hidden="true">
      <div className="drop-overlay-box">Drop to open</div>
    </div>
  );
}
