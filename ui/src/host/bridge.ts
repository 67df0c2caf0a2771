// The UI layer's only road to the host. Commands are `POST ipc://localhost/{command}` requests;
// events arrive through `window.__korviaDispatch(name, payload)`, which the host calls.

export class HostError extends Error {
  override name = "HostError";
}

export type Json = null | boolean | number | string | Json[] | { [key: string]: Json };
export type Unlisten = () => void;

declare global {
  interface Window {
    __korviaDispatch?: (event: string, payload: unknown) => void;
  }
}

/** True when the UI runs inside the desktop host (served from korvia://). */
export function hasHost(): boolean {
  return typeof location !== "undefined" && location.protocol === "korvia:";
}

const CHANNEL = "ipc://localhost/";

async function post(command: string, body: BodyInit, headers: Record<string, string>): Promise<Response> {
  if (!hasHost()) throw new HostError(`The command “${command}” needs the desktop app.`);
  let response: Response;
  try {
    response = await fetch(CHANNEL + command, { method: "POST", body, headers });
  } catch (err) {
    throw new HostError(err instanceof Error ? err.message : String(err));
  }
  if (!response.ok) throw new HostError(await response.text());
  return response;
}

async function readAnswer<T>(response: Response): Promise<T> {
  const type = response.headers.get("content-type") ?? "";
  if (type.startsWith("application/octet-stream")) {
    return new Uint8Array(await response.arrayBuffer()) as unknown as T;
  }
  return (await response.json()) as T;
}

/** Calls a command with named JSON arguments and answers its JSON result. */
export async function invoke<T = Json>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  const response = await post(command, JSON.stringify(args), { "content-type": "application/json" });
  return readAnswer<T>(response);
}

/** Calls a command whose answer is raw bytes (read_file_range). */
export async function invokeBytes(command: string, args: Record<string, unknown> = {}): Promise<Uint8Array> {
  const response = await post(command, JSON.stringify(args), { "content-type": "application/json" });
  return new Uint8Array(await response.arrayBuffer());
}

/** Calls a command whose request is a raw byte body (save_file, native_print_run). */
export async function invokeWithBody<T = Json>(
  command: string,
  body: Uint8Array,
  headers: Record<string, string> = {},
): Promise<T> {
  const response = await post(command, body as unknown as BodyInit, {
    "content-type": "application/octet-stream",
    ...headers,
  });
  return readAnswer<T>(response);
}

type Listener = (payload: unknown) => void;
const listeners = new Map<string, Set<Listener>>();

function dispatch(event: string, payload: unknown): void {
  for (const listener of [...(listeners.get(event) ?? [])]) {
    try {
      listener(payload);
    } catch (err) {
      console.error(`[host] listener for ${event} failed`, err);
    }
  }
}

if (typeof window !== "undefined") window.__korviaDispatch = dispatch;

/** Subscribes to a host event; answers the function that unsubscribes. */
export function listen<T>(event: string, handler: (payload: T) => void): Unlisten {
  let set = listeners.get(event);
  if (!set) listeners.set(event, (set = new Set()));
  const wrapped = handler as Listener;
  set.add(wrapped);
  return () => set!.delete(wrapped);
}

/** For tests and the browser substitutes: delivers an event as the host would. */
export function emitForTest(event: string, payload: unknown): void {
  dispatch(event, payload);
}
