import { maximizeVertically } from "../host/commands";
import { startResizeTop } from "../host/window";
import { useStore } from "../state/useStore";
import { useShell } from "./ShellContext";

/** The frameless window's top edge: press to resize from the top, double-click to fill the height. */
export function ResizeStrip() {
  const { shell } = useShell();
  const { captionButtons, maximized } = useStore(shell.chrome);
  if (!captionButtons || maximized) return null;
  return (
    <div
      className="resize-strip"
      aria-hidden="true"
      onMouseDown={(event) => {
        if (event.button === 0 && event.detail === 1) startResizeTop().catch((err: unknown) => console.warn("[window]", err));
      }}
      onDoubleClick={() => {
        maximizeVertically().catch((err: unknown) => console.warn("[window]", err));
      }}
    />
  );
}
