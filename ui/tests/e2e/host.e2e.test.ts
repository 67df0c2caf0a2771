import { execFileSync } from "node:child_process";
import { mkdtempSync, mkdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import {
  callHost,
  captureEvents,
  capturedEvents,
  startApp,
  waitFor,
  type RunningApp,
} from "./harness";
import { windowTitle } from "./reading-support";

/** A content security policy as directive -> its sources, sorted, so sets compare exactly. */
function directives(policy: string): Record<string, string[]> {
  const parsed: Record<string, string[]> = {};
  for (const part of policy.split(";")) {
    const [name, ...sources] = part.trim().split(/\s+/);
    if (!name) continue;
    if (name in parsed) throw new Error(`directive ${name} given twice`);
    parsed[name] = sources.sort();
  }
  return parsed;
}

/**
 * The height a vertically maximised window gets: the work area a window manager publishes, or the
 * whole screen when none runs (as on a bare Xvfb).
 */
function workAreaHeight(app: RunningApp): number {
  const area = execFileSync("xprop", ["-root", "_NET_WORKAREA"], { env: app.env }).toString();
  const published = /_NET_WORKAREA\(CARDINAL\) = \d+, \d+, \d+, (\d+)/.exec(area);
  if (published) return Number(published[1]);
  const root = execFileSync("xwininfo", ["-root"], { env: app.env }).toString();
  return Number(/Height: (\d+)/.exec(root)![1]);
}

describe("host on a real display", () => {
  let app: RunningApp;
  let work: string;
  const fixtureBytes = Buffer.from("%PDF-1.4\n%korvia e2e fixture\n");

  beforeAll(async () => {
    work = mkdtempSync(join(tmpdir(), "korvia-e2e-work-"));
    writeFileSync(join(work, "first.pdf"), fixtureBytes);
    mkdirSync(join(work, "later"));
    app = await startApp({ args: [join(work, "first.pdf"), "--verbose", "notes.txt"], cwd: work });
    await waitFor(() => app.exec<boolean>(`return document.readyState === "complete";`), "page load");
    await captureEvents(app);
  });

  afterAll(async () => {
    await app?.close();
    if (work) rmSync(work, { recursive: true, force: true });
  });

  it("serves the UI from korvia://localhost with the content security policy", async () => {
    expect(await app.session.currentUrl()).toBe("korvia://localhost/index.html");
    const head = await app.exec<{ status: number; csp: string | null; type: string | null }>(`
      const response = await fetch("korvia://localhost/index.html");
      return { status: response.status, csp: response.headers.get("content-security-policy"),
               type: response.headers.get("content-type") };`);
    expect(head.status).toBe(200);
    expect(head.type).toMatch(/^text\/html/);
    expect(directives(head.csp ?? "")).toEqual({
      "default-src": ["'self'"],
      "img-src": ["'self'", "blob:", "data:"],
      "style-src": ["'self'", "'unsafe-inline'"],
      "font-src": ["'self'", "data:"],
      "script-src": ["'self'", "'wasm-unsafe-eval'"],
      "worker-src": ["'self'"],
      "connect-src": ["'self'", "ipc:", "ipc://localhost"],
      "object-src": ["'none'"],
      "base-uri": ["'none'"],
      "form-action": ["'none'"],
      "frame-src": ["'none'"],
    });
    const missing = await app.exec<number>(
      `return (await fetch("korvia://localhost/no/such/file.js")).status;`,
    );
    expect(missing).toBe(404);
  });

  it("becomes visible without the UI asking, through the watchdog or the UI's first frame", async () => {
    const state = await waitFor(
      () => app.exec<string | false>(`return document.visibilityState === "visible" && "visible";`),
      "the window to be shown",
      20000,
    );
    expect(state).toBe("visible");
    // The desktop shows the launch file's name in the title once the UI has opened it.
    await waitFor(async () => windowTitle(app) === "first.pdf \u2014 Korvia Viewer", "the window title");
  });

  it("answers platform_info from the page", async () => {
    const answer = await callHost(app, "platform_info");
    expect(answer).toMatchObject({ status: 200, json: { os: "linux", backdrop: false } });
    expect(answer.type).toMatch(/^application\/json/);
  });

  it("answers app_info with the version and a system description", async () => {
    const answer = await callHost(app, "app_info");
    const info = answer.json as { version: string; os: string };
    expect(info.version).toBe("0.1.0");
    expect(info.os).toMatch(/\(kernel \S+\)$/);
  });

  it("carries raw bytes both ways", async () => {
    const bytes = [0, 1, 2, 127, 128, 254, 255, 10, 13];
    const echo = await callHost(app, "automation_echo_bytes", bytes, { bytes: true });
    expect(echo.status).toBe(200);
    expect(echo.type).toBe("application/octet-stream");
    expect(echo.bytes).toEqual([...bytes].reverse());
  });

  it("reads a byte range of a file from the command line as bytes", async () => {
    // The launch path is in the allowlist; the UI may already have taken it from the pending list.
    const range = await callHost(app, "read_file_range", {
      path: join(work, "first.pdf"),
      offset: 1,
      length: 4,
    });
    expect(range.status).toBe(200);
    expect(range.type).toBe("application/octet-stream");
    expect(range.bytes).toEqual([...fixtureBytes.subarray(1, 5)]);
    const refused = await callHost(app, "read_file_range", { path: "/etc/hostname", offset: 0, length: 4 });
    expect(refused.status).toBe(400);
  });

  it("refuses bad calls with a readable error before any handler runs", async () => {
    const title = windowTitle(app);
    const cases: { command: string; body: unknown; status: number; text: RegExp }[] = [
      { command: "no_such_command", body: {}, status: 400, text: /“no_such_command” not found/ },
      { command: "window_set_title", body: { Title: "x" }, status: 400, text: /no argument “Title”/ },
      { command: "window_set_title", body: {}, status: 400, text: /missing the argument “title”/ },
      { command: "window_set_title", body: { title: 5 }, status: 400, text: /“title” must be a string/ },
    ];
    for (const c of cases) {
      const answer = await callHost(app, c.command, c.body);
      expect(answer.status, c.command).toBe(c.status);
      expect(answer.type).toMatch(/^text\/plain/);
      expect(answer.text).toMatch(c.text);
    }
    expect(windowTitle(app)).toBe(title);
  });

  it("sets the native window title and reports the maximised state", async () => {
    // Once the UI has titled the window after the launch file, it leaves the title alone.
    const before = "first.pdf \u2014 Korvia Viewer";
    await waitFor(async () => windowTitle(app) === before, "the window title");
    try {
      expect((await callHost(app, "window_set_title", { title: "Renamed - Korvia" })).status).toBe(200);
      expect(windowTitle(app)).toBe("Renamed - Korvia");
      expect((await callHost(app, "window_is_maximized")).json).toBe(false);
    } finally {
      // The UI sets the title only when its tabs change: put back what the other tests expect.
      await callHost(app, "window_set_title", { title: before });
    }
  });

  it("stretches the window to the screen height with maximize_vertically", async () => {
    const height = workAreaHeight(app);
    const before = await app.exec<{ w: number; h: number }>(
      `return { w: window.innerWidth, h: window.innerHeight };`,
    );
    expect(before.h).toBeLessThan(height);
    expect((await callHost(app, "maximize_vertically")).status).toBe(200);
    const after = await waitFor(
      () =>
        app.exec<{ w: number; h: number } | false>(
          `return window.innerHeight === args[0] && { w: window.innerWidth, h: window.innerHeight };`,
          height,
        ),
      "the window to take the height of the work area",
    );
    expect(after.w).toBe(before.w);
  });

  it("vetoes a close while the guard is on and tells the page", async () => {
    // The UI would answer by closing when nothing is unsaved; keep the event from it so this checks
    // the host's veto alone.
    await app.exec(`
      const forward = window.__korviaDispatch;
      window.__korviaDispatch = (name, payload) => {
        if (name === "close-requested") window.__korviaTestEvents.push({ name, payload });
        else forward(name, payload);
      };`);
    expect((await callHost(app, "window_set_close_guard", { enabled: true })).status).toBe(200);
    expect((await callHost(app, "window_close")).status).toBe(200);
    await waitFor(
      async () => (await capturedEvents(app)).some((e) => e.name === "close-requested"),
      "close-requested",
    );
    expect(await app.session.windowHandles()).toHaveLength(1);
    expect(await app.exec<string>(`return document.visibilityState;`)).toBe("visible");
  });
});

// Later launches once the UI has taken the launch files: their paths come as open-files events.
// (Paths that come before then join the pending list; the reading tests cover that path.)
describe("later launches", () => {
  let app: RunningApp;
  let work: string;

  beforeAll(async () => {
    work = mkdtempSync(join(tmpdir(), "korvia-e2e-launch-"));
    writeFileSync(join(work, "first.pdf"), "%PDF-1.4\n");
    mkdirSync(join(work, "later"));
    app = await startApp({ args: [join(work, "first.pdf")], cwd: work });
    await waitFor(() => app.exec<boolean>(`return document.readyState === "complete";`), "page load");
    await captureEvents(app);
  });

  afterAll(async () => {
    await app?.close();
    if (work) rmSync(work, { recursive: true, force: true });
  });

  /** Waits until the UI shows a tab for the launch file: it has taken the pending list. */
  const uiTookLaunchFiles = () =>
    waitFor(
      () =>
        app.exec<boolean>(
          `return [...document.querySelectorAll(".tab .tab-title, .title-bar .title-text")]
             .some((e) => e.textContent === "first.pdf");`,
        ),
      "the launch file's tab",
    );

  it("forwards a later launch's relative PDF path as an absolute path, without a second window", async () => {
    await uiTookLaunchFiles();
    const before = (await capturedEvents(app)).length;
    const second = await app.launchSecond(["--flag", "doc.PDF", "notes.txt", ".pdf"], join(work, "later"));
    expect(second.code).toBe(0);
    const events = await waitFor(async () => {
      const all = (await capturedEvents(app)).slice(before);
      return all.some((e) => e.name === "open-files") && all;
    }, "open-files");
    const opened = events.filter((e) => e.name === "open-files");
    expect(opened).toEqual([{ name: "open-files", payload: [join(work, "later", "doc.PDF")] }]);
    expect(await app.session.windowHandles()).toHaveLength(1);
  });

  it("sends nothing for a later launch without PDF arguments", async () => {
    await uiTookLaunchFiles();
    const before = (await capturedEvents(app)).length;
    const second = await app.launchSecond([], work);
    expect(second.code).toBe(0);
    // A marker launch after it travels the same path; once it has arrived, the first had its turn.
    expect((await app.launchSecond(["marker.pdf"], work)).code).toBe(0);
    const after = await waitFor(async () => {
      const all = await capturedEvents(app);
      return all.slice(before).some((e) => e.name === "open-files") && all;
    }, "the marker launch");
    expect(after.slice(before).filter((e) => e.name === "open-files")).toEqual([
      { name: "open-files", payload: [join(work, "marker.pdf")] },
    ]);
    expect(await app.session.windowHandles()).toHaveLength(1);
  });
});

// The window holds the command channel, so the page in it never leaves the UI's own address. The
// host refuses what reaches its policy check and records the refusal under automation, so a test
// knows the decision has been made before it looks. WebKit stops navigations to other schemes (a
// file, the web) before they reach the host; each of those is followed by one the host refuses,
// which supersedes any navigation still pending, so once that refusal is recorded the first is over.
describe("navigation away from the UI", () => {
  let app: RunningApp;
  let work: string;
  let file: string;

  beforeAll(async () => {
    work = mkdtempSync(join(tmpdir(), "korvia-e2e-nav-"));
    file = join(work, "doc.pdf");
    writeFileSync(file, "%PDF-1.4\n");
    app = await startApp({ args: [], cwd: work });
    await waitFor(() => app.exec<boolean>(`return document.readyState === "complete";`), "page load");
  });

  afterAll(async () => {
    await app?.close();
    if (work) rmSync(work, { recursive: true, force: true });
  });

  const refused = async () => (await callHost(app, "automation_refused_navigations")).json as string[];
  const otherHost = (tag: string) => `korvia://elsewhere/index.html?${tag}`;

  it.each([
    ["a file", () => [`file://${file}`, otherHost("after-file")]],
    ["a web address", () => ["http://127.0.0.1:9/elsewhere.html", otherHost("after-web")]],
    ["another host of the UI's scheme", () => [otherHost("direct")]],
    ["the command channel", () => ["ipc://localhost/platform_info"]],
  ])("setting location.href to %s leaves the page where it was", async (_name, targets) => {
    const steps = targets();
    // A mark that any new page would not have.
    const mark = `mark-${Date.now()}`;
    await app.exec(`window.__korviaMark = args[0];`, mark);
    for (const target of steps) await app.exec(`location.href = args[0];`, target);
    const last = steps.at(-1)!;
    await waitFor(async () => (await refused()).includes(last), `the refusal of ${last}`);
    expect(await app.session.currentUrl()).toBe("korvia://localhost/index.html");
    expect(await app.exec<string>(`return window.__korviaMark;`)).toBe(mark);
  });

  it("window.open of a file opens nothing", async () => {
    expect(await app.exec<string>(`return String(window.open(args[0]));`, `file://${file}`)).toBe("null");
    expect(await app.session.windowHandles()).toHaveLength(1);
  });
});
