import { afterEach, describe, expect, it, vi } from "vitest";

afterEach(() => {
  vi.unstubAllGlobals();
  vi.resetModules();
});

describe("the engine worker started early", () => {
  it("is started once, handed over once, and later launches start no other", async () => {
    const started: string[] = [];
    vi.stubGlobal(
      "Worker",
      class {
        constructor(url: URL) {
          started.push(url.pathname.split("/").pop() ?? "");
        }
      },
    );
    const { startEngineWorkerEarly, takeEarlyEngineWorker } = await import("./workerStart");
    startEngineWorkerEarly();
    startEngineWorkerEarly();
    expect(started).toEqual(["workerEntry.ts"]);
    const worker = takeEarlyEngineWorker();
    expect(worker).not.toBeNull();
    expect(takeEarlyEngineWorker()).toBeNull();
    // Files handed over by a later launch, while the engine runs on the worker it took.
    startEngineWorkerEarly();
    expect(started).toHaveLength(1);
    expect(takeEarlyEngineWorker()).toBeNull();
  });
});
