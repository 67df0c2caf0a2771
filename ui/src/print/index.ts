// Printing as the shell uses it: the print flow wired to the host and to the PDF writer. The app
// creates one flow where it assembles its features; nothing here holds state of its own.
import { showToast } from "../state/messages";
import type { WriterDeps } from "../writer";
import { PrintFlow } from "./printFlow";
import { hostPrinting } from "./printHost";
import { printSettingsStore } from "./printSettings";

export { PrintFlow } from "./printFlow";
export { PrintProgressDialog } from "./PrintProgressDialog";
export { PrintMarginsSubmenu } from "./PrintMarginsSubmenu";
export type { PrintableDocument, PrintFlowDeps, PrintHost } from "./printFlow";

/**
 * The window's print flow: an unchanged document prints its file's own bytes, an edited one the
 * file the writer builds from its current pages and markup.
 */
export function createPrintFlow(writerDeps: () => WriterDeps, host = hostPrinting): PrintFlow {
  return new PrintFlow({
    host,
    // The writer and its PDF library load on the first print, not with the window.
    bytesForPrinting: async (doc) => (await import("../writer")).bytesForPrinting(doc, writerDeps()),
    marginIn: () => printSettingsStore.get().marginIn,
    showToast,
  });
}
