// A small W3C WebDriver client over fetch: just the endpoints the end-to-end tests use.

export class WebDriverError extends Error {
  override name = "WebDriverError";
}

type JsonValue = null | boolean | number | string | JsonValue[] | { [key: string]: JsonValue };

async function request<T>(method: string, url: string, body?: unknown): Promise<T> {
  const response = await fetch(url, {
    method,
    headers: body === undefined ? {} : { "content-type": "application/json; charset=utf-8" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await response.text();
  let parsed: { value?: unknown } = {};
  try {
    parsed = text ? (JSON.parse(text) as { value?: unknown }) : {};
  } catch {
    throw new WebDriverError(`${method} ${url}: ${response.status} ${text}`);
  }
  if (!response.ok) {
    const value = (parsed.value ?? {}) as { error?: string; message?: string };
    throw new WebDriverError(`${method} ${url}: ${value.error ?? response.status} ${value.message ?? text}`);
  }
  return parsed.value as T;
}

export class WebDriverSession {
  private constructor(
    readonly baseUrl: string,
    readonly id: string,
  ) {}

  static async create(baseUrl: string, capabilities: Record<string, unknown>): Promise<WebDriverSession> {
    const value = await request<{ sessionId: string }>("POST", `${baseUrl}/session`, {
      capabilities: { alwaysMatch: capabilities },
    });
    return new WebDriverSession(baseUrl, value.sessionId);
  }

  private url(path: string): string {
    return `${this.baseUrl}/session/${this.id}${path}`;
  }

  /** Runs `script` with executeAsyncScript; the script calls the last argument with its result. */
  executeAsync<T>(script: string, args: JsonValue[] = []): Promise<T> {
    return request<T>("POST", this.url("/execute/async"), { script, args });
  }

  execute<T>(script: string, args: JsonValue[] = []): Promise<T> {
    return request<T>("POST", this.url("/execute/sync"), { script, args });
  }

  windowHandles(): Promise<string[]> {
    return request<string[]>("GET", this.url("/window/handles"));
  }

  title(): Promise<string> {
    return request<string>("GET", this.url("/title"));
  }

  currentUrl(): Promise<string> {
    return request<string>("GET", this.url("/url"));
  }

  setTimeouts(timeouts: { script?: number; pageLoad?: number; implicit?: number }): Promise<unknown> {
    return request("POST", this.url("/timeouts"), timeouts);
  }

  async delete(): Promise<void> {
    await request("DELETE", this.url(""));
  }
}

export async function driverReady(baseUrl: string): Promise<boolean> {
  try {
    const value = await request<{ ready?: boolean }>("GET", `${baseUrl}/status`);
    return value?.ready !== false;
  } catch {
    return false;
  }
}
