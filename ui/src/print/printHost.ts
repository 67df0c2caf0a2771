// The host's print commands and progress event, as the print flow uses them.
import { hasHost, invoke, invokeWithBody, listen } from "../host/bridge";
import type { PrintHost, PrintProgressPayload } from "./printFlow";

export interface PrintDialogRequest {
  readonly pageCount: number;
  readonly currentPage: number;
  readonly landscape: boolean;
  readonly marginIn: number;
  readonly docName: string;
  readonly password: string | null;
}

export const hostPrinting: PrintHost = {
  // Without the host there is no native printing; a failed answer counts as none.
  nativePrintAvailable: () => (hasHost() ? invoke<boolean>("native_print_available") : Promise.resolve(false)),
  nativePrintDialog: (request) => invoke<number | null>("native_print_dialog", { request }),
  nativePrintRun: (bytes) => invokeWithBody<"done" | "cancelled">("native_print_run", bytes),
  nativePrintCancel: async () => {
    await invoke<null>("native_print_cancel");
  },
  printSystemDialog: async () => {
    if (hasHost()) await invoke<null>("print_system_dialog");
    else window.print();
  },
  onProgress: (handler) => listen<PrintProgressPayload>("print-progress", handler),
};
