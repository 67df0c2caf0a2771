// Printing as the shell uses it: one print flow for the window, wired to the host.
import { showToast } from "../state/messages";
import { PrintFlow } from "./printFlow";
import { hostPrinting } from "./printHost";
import { printSettingsStore } from "./printSettings";

export { PrintProgressDialog } from "./PrintProgressDialog";
export { PrintMarginsSubmenu } from "./PrintMarginsSubmenu";
export type { PrintableDocument } from "./printFlow";

export const printFlow = new PrintFlow({
  host: hostPrinting,
  // An unchanged document prints its file's own bytes; an edited one needs the PDF writer, and
  // until then prints through the web view, which shows the edits.
  canProduceBytes: (doc) => !doc.dirty,
  bytesForPrinting: (doc) => {
    const { source } = doc.main;
    return source.readRange(0, source.size);
  },
  marginIn: () => printSettingsStore.get().marginIn,
  showToast,
});
