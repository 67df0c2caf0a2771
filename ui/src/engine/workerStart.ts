// The engine's worker can be started before the engine's own code is loaded: its script loads and
// compiles on its own thread while the UI draws its first screen, and the engine takes it over.
import { markOnce } from "../state/launchMarks";

/** A new engine worker thread. */
export function newEngineWorker(): Worker {
  markOnce("worker-start");
  return new Worker(new URL("./workerEntry.ts", import.meta.url), { type: "module" });
}

let early: Worker | null = null;

/** Starts the engine's worker now, unless one is waiting already; the engine takes it over. */
export function startEngineWorkerEarly(): void {
  early ??= newEngineWorker();
}

/** The worker started early, handed over once; null when none is waiting. */
export function takeEarlyEngineWorker(): Worker | null {
  const worker = early;
  early = null;
  return worker;
}
