// The engine's worker can be started before the engine's own code is loaded: its script loads and
// compiles on its own thread while the UI draws its first screen, and the engine takes it over.
import { markOnce } from "../state/launchMarks";

/** A new engine worker thread. */
export function newEngineWorker(): Worker {
  markOnce("worker-start");
  return new Worker(new URL("./workerEntry.ts", import.meta.url), { type: "module" });
}

let early: Worker | null = null;
let startedEarly = false;

/**
 * Starts the engine's worker now, the first time only: later files find the engine and its worker
 * running (or the early worker still waiting), and a second early worker would never be taken.
 */
export function startEngineWorkerEarly(): void {
  if (startedEarly) return;
  startedEarly = true;
  early = newEngineWorker();
}

/** The worker started early, handed over once; null when none is waiting. */
export function takeEarlyEngineWorker(): Worker | null {
  const worker = early;
  early = null;
  return worker;
}
