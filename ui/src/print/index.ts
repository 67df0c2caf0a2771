// Printing as the shell uses it: one print flow for the window, wired to the host.
import { hasHost, listen } from "../host/bridge";
import * as host from "../host/commands";
import { showToast } from "../state/messages";
import { viewerState } from "../state/viewer";
import { PrintFlow, type PrintProgressPayload } from "./printFlow";
import { printSettingsStore } from "./printSettings";

export { PrintProgressDialog } from "./PrintProgressDialog";
export { PrintMarginsSubmenu } from "./PrintMarginsSubmenu";
export type { PrintableDocument } from "./printFlow";

export const printFlow = new PrintFlow({
  host: {
    nativePrintAvailable: host.nativePrintAvailable,
    nativePrintDialog: host.nativePrintDialog,
    nativePrintRun: host.nativePrintRun,
    nativePrintCancel: host.nativePrintCancel,
    printSystemDialog: async () => {
      if (hasHost()) await host.printSystemDialog();
      else window.print();
    },
    onProgress: (handler) => listen<PrintProgressPayload>("print-progress", handler),
  },
  // An unchanged document prints its file's own bytes; an edited one needs the PDF writer, and
  // until then prints through the web view, which shows the edits.
  canProduceBytes: (doc) => !doc.dirty,
  bytesForPrinting: (doc) => {
    const { source } = doc.main;
    return source.readRange(0, source.size);
  },
  currentPage: () => viewerState.get().page,
  marginIn: () => printSettingsStore.get().marginIn,
  showToast,
});
