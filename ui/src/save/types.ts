// The save routine's vocabulary, shared with the shell that starts saves.
import type { FileSource } from "../engine/types";

export type SaveMode = "save" | "saveAs" | "export";

export type SignedAnswer = "cancel" | "anyway" | "copy";

/** What the save routine is given, so that it runs without knowing the shell. */
export interface SaveDeps {
  /** The signed-document question for these signature names. */
  askSigned(names: readonly string[]): Promise<SignedAnswer>;
  /** The native save dialog; null when the user cancels. */
  chooseSavePath(defaultName: string, defaultDir: string | null): Promise<string | null>;
  writeFile(path: string, bytes: Uint8Array): Promise<void>;
  /** From now on serves every read of `source` from `bytes`. */
  keepInMemory(source: FileSource, bytes: Uint8Array): void;
}

export type SaveResult =
  | { readonly status: "unchanged" | "cancelled" }
  | { readonly status: "saved"; readonly path: string; readonly reopen: boolean };
