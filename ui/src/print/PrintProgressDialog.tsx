import { Dialog } from "radix-ui";
import { useStore } from "../state/useStore";
import type { PrintFlow } from "./printFlow";
import { progressTexts } from "./printLayout";

/** Shown while a print is prepared or sent; Cancel stops either path. */
export function PrintProgressDialog({ flow }: { flow: PrintFlow }) {
  const progress = useStore(flow.progress);
  if (!progress.active) return null;
  const texts = progressTexts(progress);
  return (
    <Dialog.Root open modal>
      <Dialog.Portal>
        <Dialog.Overlay className="print-progress-overlay" />
        <Dialog.Content
          className="dialog print-progress"
          aria-label={texts.label}
          aria-describedby={undefined}
          onEscapeKeyDown={(event) => event.preventDefault()}
          onPointerDownOutside={(event) => event.preventDefault()}
        >
          <Dialog.Title className="dialog-title">{texts.title}</Dialog.Title>
          <p className="dialog-message print-progress-detail">{texts.detail}</p>
          <div
            className="print-progress-bar"
            role="progressbar"
            aria-valuemin={0}
            aria-valuemax={100}
            aria-valuenow={texts.percent}
          >
            <div className="print-progress-fill" style={{ width: `${texts.percent}%` }} />
          </div>
          <div className="dialog-buttons">
            <button type="button" className="button" onClick={() => flow.cancel()}>
              Cancel
            </button>
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
