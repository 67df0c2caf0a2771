import { useStore } from "../useStore";
import { useMessages } from "./MessagesContext";

export function ToastView() {
  const { toast, dismissToast } = useMessages();
  const { message, seq } = useStore(toast);
  if (message === null) return null;
  return (
    <div className="toast" role="status" aria-live="polite" key={seq} data-seq={seq}>
      <span className="toast-message">{message}</span>
      <button type="button" className="toast-dismiss" onClick={dismissToast}>
        Dismiss
      </button>
    </div>
  );
}
