import { dismissToast, toastStore } from "../messages";
import { useStore } from "../useStore";

export function ToastView() {
  const { message, seq } = useStore(toastStore);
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
