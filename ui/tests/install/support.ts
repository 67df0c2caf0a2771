// Helpers of the install and update suites: running tools, and starting an installed program.
import { spawnSync, type SpawnSyncOptions } from "node:child_process";
import { startApp, type RunningApp } from "../e2e/harness";

export function run(command: string, args: string[], options: SpawnSyncOptions = {}) {
  const result = spawnSync(command, args, { encoding: "utf8", maxBuffer: 64 << 20, ...options });
  if (result.error) throw result.error;
  return { status: result.status, out: `${result.stdout ?? ""}${result.stderr ?? ""}` };
}

export function mustRun(command: string, args: string[], options: SpawnSyncOptions = {}): string {
  const result = run(command, args, options);
  if (result.status !== 0) throw new Error(`${command} ${args.join(" ")} failed:\n${result.out}`);
  return result.out;
}

/** Starts the program at `exe` (an installed one) the way the end-to-end suites start the build's. */
export async function startAppWith(exe: string, args: string[], env: Record<string, string> = {}): Promise<RunningApp> {
  const previous = process.env.KORVIA_EXE;
  process.env.KORVIA_EXE = exe;
  try {
    return await startApp({ args, env });
  } finally {
    if (previous === undefined) delete process.env.KORVIA_EXE;
    else process.env.KORVIA_EXE = previous;
  }
}
