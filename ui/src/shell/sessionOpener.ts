// Opening a file's engine for a tab: a fresh engine per attempt, closed again on any failure, the
// failure told apart as a password request or an error to show.
import type { FileSource } from "../engine/types";

/** What opening needs of a document engine. */
export interface TabEngine {
  open(source: FileSource, options?: { password?: string }): Promise<void>;
  readonly pageCount: number;
  close(): Promise<void> | void;
}

export type EngineOpening<E extends TabEngine> =
  | { readonly kind: "opened"; readonly engine: E }
  | { readonly kind: "password"; readonly incorrect: boolean }
  | { readonly kind: "error"; readonly message: string };

function isPasswordError(err: unknown): err is Error & { incorrect: boolean } {
  return err instanceof Error && err.name === "PasswordRequiredError";
}

export function messageOf(err: unknown): string {
  if (err instanceof Error) return err.message;
  return typeof err === "string" ? err : "";
}

export async function openEngine<E extends TabEngine>(
  createEngine: () => E | Promise<E>,
  source: FileSource,
  password: string | undefined,
): Promise<EngineOpening<E>> {
  let engine: E;
  try {
    engine = await createEngine();
  } catch (err) {
    // The engine's code could not be loaded: nothing was opened, and no transport will give back
    // the file handle the source may already hold.
    source.release?.();
    return { kind: "error", message: messageOf(err) };
  }
  try {
    await engine.open(source, password === undefined ? {} : { password });
    return { kind: "opened", engine };
  } catch (err) {
    await engine.close();
    return isPasswordError(err)
      ? { kind: "password", incorrect: err.incorrect === true }
      : { kind: "error", message: messageOf(err) };
  }
}
