// Starts the real korvia-viewer under a private X server and D-Bus session bus, driven through
// WebKitWebDriver. Each startApp() gets its own Xvfb, bus, config folder and driver, so tests do
// not see each other's single-instance service or stores.

import { spawn, type ChildProcess } from "node:child_process";
import { once } from "node:events";
import { mkdtempSync, rmSync, existsSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { WebDriverSession, driverReady } from "./webdriver";

const here = dirname(fileURLToPath(import.meta.url));
export const repoRoot = resolve(here, "../../..");

/** The executable under test: $KORVIA_EXE, else build/korvia-viewer in the repository. */
export function executablePath(): string {
  return process.env.KORVIA_EXE ?? join(repoRoot, "build", "korvia-viewer");
}

export interface StartOptions {
  args?: string[];
  env?: Record<string, string>;
  cwd?: string;
  /**
   * A folder to keep the app's config, data and cache in. It outlives close(), so a later
   * startApp() with the same folder sees the stores the first one wrote. Without it each app gets
   * a fresh temporary folder that close() removes.
   */
  stateHome?: string;
  /** The executable to start; executablePath() by default. */
  exe?: string;
}

export interface SecondLaunch {
  code: number | null;
  signal: NodeJS.Signals | null;
  stderr: string;
}

export interface RunningApp {
  session: WebDriverSession;
  /** Environment of the running app (DISPLAY, bus address, config folder). */
  env: Record<string, string>;
  /**
   * Runs an async function body in the page and answers its result. Inside, `args` holds the
   * extra arguments. Errors thrown in the page reject with their message.
   */
  exec<T>(body: string, ...args: unknown[]): Promise<T>;
  /** Starts the executable again with the same display and bus; resolves when it exits. */
  launchSecond(args: string[], cwd: string): Promise<SecondLaunch>;
  close(): Promise<void>;
}

let lastApp: RunningApp | undefined;

export async function freePort(): Promise<number> {
  const server = createServer();
  server.listen(0, "127.0.0.1");
  await once(server, "listening");
  const address = server.address();
  server.close();
  if (address === null || typeof address === "string") throw new Error("no free port");
  return address.port;
}

function killGroup(child: ChildProcess | undefined): void {
  if (!child?.pid || child.exitCode !== null || child.signalCode !== null) return;
  try {
    process.kill(-child.pid, "SIGTERM");
  } catch {
    // already gone
  }
}

/** Reads the first line a child writes to stdout. */
async function firstLine(child: ChildProcess, what: string, timeoutMs = 15000): Promise<string> {
  return new Promise((resolveLine, reject) => {
    let buffer = "";
    const timer = setTimeout(() => reject(new Error(`${what} did not start`)), timeoutMs);
    child.stdout!.on("data", (chunk: Buffer) => {
      buffer += chunk.toString();
      const newline = buffer.indexOf("\n");
      if (newline >= 0) {
        clearTimeout(timer);
        resolveLine(buffer.slice(0, newline).trim());
      }
    });
    child.once("exit", (code) => {
      clearTimeout(timer);
      reject(new Error(`${what} exited with ${code}`));
    });
  });
}

async function startXvfb(): Promise<{ child: ChildProcess; display: string }> {
  const child = spawn("Xvfb", ["-displayfd", "1", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"], {
    stdio: ["ignore", "pipe", "ignore"],
    detached: true,
  });
  const number = await firstLine(child, "Xvfb");
  return { child, display: `:${number}` };
}

async function startBus(): Promise<{ child: ChildProcess; address: string }> {
  const child = spawn("dbus-daemon", ["--session", "--nofork", "--print-address=1"], {
    stdio: ["ignore", "pipe", "ignore"],
    detached: true,
  });
  const address = await firstLine(child, "dbus-daemon");
  return { child, address };
}

async function sleep(ms: number): Promise<void> {
  await new Promise((r) => setTimeout(r, ms));
}

export async function startApp(options: StartOptions = {}): Promise<RunningApp> {
  const exe = options.exe ?? executablePath();
  if (!existsSync(exe)) throw new Error(`${exe} not found: build the host first (cmake --build build)`);
  const children: ChildProcess[] = [];
  const keepState = options.stateHome !== undefined;
  const configHome = options.stateHome ?? mkdtempSync(join(tmpdir(), "korvia-e2e-"));
  try {
    const xvfb = await startXvfb();
    children.push(xvfb.child);
    const bus = await startBus();
    children.push(bus.child);
    const env: Record<string, string> = {
      ...(process.env as Record<string, string>),
      DISPLAY: xvfb.display,
      DBUS_SESSION_BUS_ADDRESS: bus.address,
      XDG_CONFIG_HOME: join(configHome, "config"),
      XDG_DATA_HOME: join(configHome, "data"),
      XDG_CACHE_HOME: join(configHome, "cache"),
      GDK_BACKEND: "x11",
      KORVIA_AUTOMATION: "1",
      ...options.env,
    };
    delete env.WAYLAND_DISPLAY;

    const port = await freePort();
    const driver = spawn("WebKitWebDriver", [`--port=${port}`], {
      cwd: options.cwd ?? process.cwd(),
      env,
      stdio: ["ignore", "ignore", process.env.KORVIA_E2E_VERBOSE ? "inherit" : "ignore"],
      detached: true,
    });
    children.push(driver);
    const baseUrl = `http://127.0.0.1:${port}`;
    for (let i = 0; !(await driverReady(baseUrl)); i++) {
      if (i > 150) throw new Error("WebKitWebDriver did not answer");
      await sleep(100);
    }
    const session = await WebDriverSession.create(baseUrl, {
      "webkitgtk:browserOptions": { binary: exe, args: options.args ?? [] },
    });
    await session.setTimeouts({ script: 30000 });

    const exec = async <T>(body: string, ...args: unknown[]): Promise<T> => {
      const script = `const done = arguments[arguments.length - 1];
        const args = Array.prototype.slice.call(arguments, 0, -1);
        (async () => { ${body} })().then(
          (value) => done({ ok: value === undefined ? null : value }),
          (err) => done({ error: String((err && err.message) || err) }));`;
      const result = await session.executeAsync<{ ok?: T; error?: string }>(
        script,
        args as never[],
      );
      if (result.error !== undefined) throw new Error(result.error);
      return result.ok as T;
    };

    const launchSecond = (args: string[], cwd: string): Promise<SecondLaunch> =>
      new Promise((resolveLaunch, reject) => {
        const second = spawn(exe, args, { cwd, env, stdio: ["ignore", "ignore", "pipe"] });
        let stderr = "";
        second.stderr!.on("data", (chunk: Buffer) => (stderr += chunk.toString()));
        const timer = setTimeout(() => {
          second.kill("SIGKILL");
          reject(new Error("the second launch did not end"));
        }, 30000);
        second.once("exit", (code, signal) => {
          clearTimeout(timer);
          resolveLaunch({ code, signal, stderr });
        });
      });

    const close = async (): Promise<void> => {
      try {
        await session.delete();
      } catch {
        // the app may already have closed its window
      }
      for (const child of [...children].reverse()) killGroup(child);
      if (!keepState) rmSync(configHome, { recursive: true, force: true });
      if (lastApp === app) lastApp = undefined;
    };

    const app: RunningApp = { session, env, exec, launchSecond, close };
    lastApp = app;
    return app;
  } catch (err) {
    for (const child of [...children].reverse()) killGroup(child);
    if (!keepState) rmSync(configHome, { recursive: true, force: true });
    throw err;
  }
}

/** Starts the executable again beside the most recently started app. */
export function launchSecond(args: string[], cwd: string): Promise<SecondLaunch> {
  if (!lastApp) throw new Error("startApp() first");
  return lastApp.launchSecond(args, cwd);
}

/** Polls `probe` until it answers something other than undefined/false. */
export async function waitFor<T>(
  probe: () => Promise<T | false | null | undefined>,
  what: string,
  timeoutMs = 15000,
): Promise<T> {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await probe();
    if (value !== undefined && value !== false && value !== null) return value as T;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(100);
  }
}

/**
 * Records every host event the page receives, keeping the UI's own dispatcher working. Events
 * accumulate in window.__korviaTestEvents.
 */
export async function captureEvents(app: RunningApp): Promise<void> {
  await app.exec(`
    if (window.__korviaTestEvents) return;
    window.__korviaTestEvents = [];
    const inner = window.__korviaDispatch;
    window.__korviaDispatch = (name, payload) => {
      window.__korviaTestEvents.push({ name, payload });
      if (typeof inner === "function") inner(name, payload);
    };`);
}

export interface HostEvent {
  name: string;
  payload: unknown;
}

export function capturedEvents(app: RunningApp): Promise<HostEvent[]> {
  return app.exec<HostEvent[]>(`return window.__korviaTestEvents || [];`);
}

/** Calls a host command from the page; answers status, content type and the body (JSON, text or bytes). */
export function callHost(
  app: RunningApp,
  command: string,
  body: unknown = {},
  options: { bytes?: boolean; headers?: Record<string, string> } = {},
): Promise<{ status: number; type: string; json?: unknown; text?: string; bytes?: number[] }> {
  return app.exec(
    `const [command, body, options] = args;
     const init = { method: "POST", headers: { ...(options.headers || {}) } };
     if (options.bytes) {
       init.body = new Uint8Array(body);
       init.headers["content-type"] = "application/octet-stream";
     } else {
       init.body = JSON.stringify(body);
       init.headers["content-type"] = "application/json";
     }
     const response = await fetch("ipc://localhost/" + command, init);
     const type = response.headers.get("content-type") || "";
     const result = { status: response.status, type };
     if (type.startsWith("application/octet-stream")) {
       result.bytes = Array.from(new Uint8Array(await response.arrayBuffer()));
     } else if (type.startsWith("application/json")) {
       result.json = await response.json();
     } else {
       result.text = await response.text();
     }
     return result;`,
    command,
    body,
    options,
  );
}
