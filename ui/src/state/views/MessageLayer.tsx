import { BusyOverlay } from "./BusyOverlay";
import { ChoiceDialog } from "./ChoiceDialog";
import { ToastView } from "./ToastView";

/** The views of the shared message helpers, placed once in the window. */
export function MessageLayer() {
  return (
    <>
      <ToastView />
      <ChoiceDialog />
      <BusyOverlay />
    </>
  );
}
