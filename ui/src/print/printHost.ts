// The host's print commands and progress event, as the print flow uses them.
import {
  nativePrintAvailable,
  nativePrintCancel,
  nativePrintDialog,
  nativePrintRun,
  onPrintProgress,
  printSystemDialog,
} from "../host/commands";
import type { PrintHost } from "./printFlow";

export type { PrintDialogRequest, PrintPaper } from "../host/commands";

export const hostPrinting: PrintHost = {
  nativePrintAvailable,
  nativePrintDialog,
  nativePrintRun,
  nativePrintCancel,
  printSystemDialog,
  onProgress: onPrintProgress,
};
