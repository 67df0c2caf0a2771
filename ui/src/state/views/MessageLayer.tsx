import type { Messages } from "../messages";
import { BusyOverlay } from "./BusyOverlay";
import { ChoiceDialog } from "./ChoiceDialog";
import { MessagesProvider } from "./MessagesContext";
import { ToastView } from "./ToastView";

/** The views of the window's message helpers, placed once in the window. */
export function MessageLayer({ messages }: { readonly messages: Messages }) {
  return (
    <MessagesProvider messages={messages}>
      <ToastView />
      <ChoiceDialog />
      <BusyOverlay />
    </MessagesProvider>
  );
}
