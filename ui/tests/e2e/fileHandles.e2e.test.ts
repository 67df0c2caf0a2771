// Bulk bytes through the web process extension in the real program: the web process holds a
// descriptor of an opened file only, `readInto` reads that file's bytes into the page's array, the
// descriptor goes away with the document, a save goes through a save buffer the page writes with
// `writeFrom`, and without the extension files still open and save through the channel.
import { execFileSync, spawnSync } from "node:child_process";
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, readlinkSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { webProcessPid } from "../bench/app";
import { callHost, executablePath, repoRoot, startApp, waitFor, type RunningApp } from "./harness";
import { focusDocument, pageText, press, waitForDocument, windowTitle } from "./reading-support";

const SUFFIX = " \u2014 Korvia Viewer";

/** Page 1's rotation in the file, as pdfinfo reads it. */
const pageOneRotation = (path: string) =>
  Number(/Page\s+1 rot:\s+(\d+)/.exec(execFileSync("pdfinfo", ["-f", "1", "-l", "1", path], { encoding: "utf8" }))?.[1]);

let work: string;

beforeAll(() => {
  work = mkdtempSync(join(tmpdir(), "korvia-e2e-handles-"));
});

afterAll(() => {
  if (work) rmSync(work, { recursive: true, force: true });
});

/** Descriptors of the web process that lead to a file named `name`. */
function webProcessDescriptorsOf(app: RunningApp, name: string): number {
  const pid = webProcessPid(app);
  let count = 0;
  for (const fd of readdirSync(`/proc/${pid}/fd`)) {
    try {
      if (readlinkSync(`/proc/${pid}/fd/${fd}`).endsWith(`/${name}`)) count += 1;
    } catch {
      // closed while we looked
    }
  }
  return count;
}

/** Reads `length` bytes at `offset` through a fresh handle of `path`, from the page. */
function readThroughHandle(app: RunningApp, path: string, offset: number, length: number) {
  return app.exec<{ handle: number | null; got?: number; bytes?: number[] }>(
    `const [path, offset, length] = args;
     const response = await fetch("ipc://localhost/open_file_handle", {
       method: "POST", headers: { "content-type": "application/json" }, body: JSON.stringify({ path }) });
     if (!response.ok) throw new Error(await response.text());
     const { handle } = await response.json();
     if (handle === null) return { handle };
     const target = new Uint8Array(length);
     const got = readInto(handle, offset, target);
     await fetch("ipc://localhost/close_file_handle", {
       method: "POST", headers: { "content-type": "application/json" }, body: JSON.stringify({ handle }) });
     return { handle, got, bytes: Array.from(target.subarray(0, got)) };`,
    path,
    offset,
    length,
  );
}

describe("with the extension", () => {
  let app: RunningApp;
  let file: string;

  beforeAll(async () => {
    file = join(work, "handle-hello.pdf");
    copyFileSync(join(repoRoot, "ui/tests/fixtures/hello-world.pdf"), file);
    app = await startApp({ args: [file], cwd: work });
    await waitForDocument(app);
  });

  afterAll(async () => {
    await app?.close();
  });

  it("reads an opened file's own bytes straight into the page's array", async () => {
    expect(await pageText(app, 1, 30000)).toBe("Hello World");
    expect(await app.exec<string>(`return typeof readInto;`)).toBe("function");
    const bytes = readFileSync(file);
    const read = await readThroughHandle(app, file, 100, 64);
    expect(read.handle).toEqual(expect.any(Number));
    expect(read.got).toBe(64);
    expect(read.bytes).toEqual([...bytes.subarray(100, 164)]);
    // Near the end the count says how much there was.
    const tail = await readThroughHandle(app, file, bytes.length - 10, 64);
    expect(tail.got).toBe(10);
  });

  it("hands over no descriptor of a file the user did not open, and refuses bad calls", async () => {
    const other = join(work, "handle-secret.pdf");
    copyFileSync(join(repoRoot, "ui/tests/fixtures/hello-world.pdf"), other);
    const answer = await callHost(app, "open_file_handle", { path: other });
    expect(answer).toMatchObject({ status: 400, text: "File was not opened by the user." });
    expect(webProcessDescriptorsOf(app, "handle-secret.pdf")).toBe(0);

    const errors = await app.exec<string[]>(`
      const calls = [
        () => readInto(424242, 0, new Uint8Array(4)),
        () => readInto("1", 0, new Uint8Array(4)),
        () => readInto(1, -1, new Uint8Array(4)),
        () => readInto(1, 0, new Uint16Array(4)),
        () => readInto(1, 0, [0, 0]),
      ];
      return calls.map((call) => { try { call(); return "no error"; } catch (e) { return String(e.message); } });`);
    expect(errors).toEqual([
      "readInto: unknown file handle",
      "readInto: the handle must be a file handle number",
      "readInto: the offset must be a non-negative integer",
      "readInto: the target must be a Uint8Array",
      "readInto: the target must be a Uint8Array",
    ]);
  });

  it("takes a request to give memory back, and refuses one with arguments", async () => {
    const asked = await app.exec<{ errors: string[]; scheduled: unknown }>(`
      const errors = [() => releaseMemory(1), () => releaseMemory(undefined)].map((call) => {
        try { call(); return "no error"; } catch (e) { return String(e.message); }
      });
      return { errors, scheduled: releaseMemory() };`);
    expect(asked).toEqual({
      errors: ["releaseMemory: takes no arguments", "releaseMemory: takes no arguments"],
      scheduled: true,
    });
    // The page goes on working after the release has run.
    expect(await pageText(app, 1, 30000)).toBe("Hello World");
  });

  it("saves through a save buffer the page writes into, which goes away with the save", async () => {
    const target = join(work, "handle-target.pdf");
    copyFileSync(join(repoRoot, "ui/tests/fixtures/hello-world.pdf"), target);
    const answer = await app.exec<{ errors: string[]; handle: number; status: number; text: string }>(
      `const [target, other] = args;
       const post = (command, body, headers) => fetch("ipc://localhost/" + command, { method: "POST", body, headers });
       const json = { "content-type": "application/json" };
       const opened = await (await post("open_save_buffer", JSON.stringify({ length: 6 }), json)).json();
       const read = await (await post("open_file_handle", JSON.stringify({ path: other }), json)).json();
       const attempt = (call) => { try { return String(call()); } catch (e) { return String(e.message); } };
       const errors = [
         attempt(() => writeFrom(opened.handle, 0, new TextEncoder().encode("%PDF-1"))),
         attempt(() => writeFrom(opened.handle, 4, new Uint8Array(3))),
         attempt(() => writeFrom(read.handle, 0, new Uint8Array(1))),
         attempt(() => writeFrom(opened.handle, 0, "text")),
       ];
       await post("close_file_handle", JSON.stringify({ handle: read.handle }), json);
       const saved = await post("save_file", new Uint8Array(0), {
         "content-type": "application/octet-stream", path: encodeURIComponent(target), handle: String(opened.handle) });
       return { errors, handle: opened.handle, status: saved.status, text: await saved.text() };`,
      target,
      file,
    );
    expect(answer.errors).toEqual([
      "6",
      "writeFrom: the bytes do not fit in the save buffer",
      "writeFrom: unknown save buffer",
      "writeFrom: the source must be a Uint8Array",
    ]);
    // The target was not opened by the user: refused, and the buffer is gone all the same.
    expect(answer.status).toBe(400);
    expect(answer.text).toBe(`“${target}” was not opened or chosen by the user.`);
    await waitFor(
      async () =>
        (await app.exec<string>(
          `try { return String(writeFrom(args[0], 0, new Uint8Array(1))); } catch (e) { return e.message; }`,
          answer.handle,
        )) === "writeFrom: unknown save buffer",
      "the page to close the save buffer",
    );
    expect(readFileSync(target).equals(readFileSync(join(repoRoot, "ui/tests/fixtures/hello-world.pdf")))).toBe(true);
    await waitFor(
      () => Promise.resolve(webProcessDescriptorsOf(app, "memfd:korvia-save (deleted)") === 0),
      "the web process to let go of the save buffer",
    );
  });

  it("Ctrl+S writes the turned document through a save buffer", async () => {
    // Counts the page's writes into save buffers, to see the save took the fast path.
    await app.exec(`const original = writeFrom;
      window.__bufferWrites = [];
      window.writeFrom = (handle, offset, source) => { window.__bufferWrites.push(source.length); return original(handle, offset, source); };`);
    await focusDocument(app);
    await press(app, "ctrl+r");
    await waitFor(async () => windowTitle(app) === `\u25CF handle-hello.pdf${SUFFIX}`, "the unsaved mark");
    await press(app, "ctrl+s");
    await waitFor(async () => windowTitle(app) === `handle-hello.pdf${SUFFIX}`, "the clean title after saving", 30000);
    expect(pageOneRotation(file)).toBe(90);
    expect(await app.exec<number[]>(`return window.__bufferWrites;`)).toEqual([statSync(file).size]);
    expect(spawnSync("qpdf", ["--check", file]).status).toBe(0);
    expect(webProcessDescriptorsOf(app, "memfd:korvia-save (deleted)")).toBe(0);
  });

  it("lets the web process hold the open document's descriptor until the document closes", async () => {
    // Reading the document went through the handle: the engine's transport holds it open (the
    // handles of the reads above close on their own time).
    await waitFor(
      () => Promise.resolve(webProcessDescriptorsOf(app, "handle-hello.pdf") === 1),
      "the document's descriptor alone in the web process",
    );
    await focusDocument(app);
    await press(app, "ctrl+w");
    await waitFor(
      () => app.exec<boolean>(`return !document.querySelector(".page-tile");`),
      "the tab to close",
    );
    await waitFor(
      () => Promise.resolve(webProcessDescriptorsOf(app, "handle-hello.pdf") === 0),
      "the web process to close the document's descriptor",
    );
  });
});

describe("without the extension", () => {
  let app: RunningApp;
  let file: string;

  beforeAll(async () => {
    // The executable alone in a folder of its own: no extension folder beside it.
    const bare = join(work, "bare");
    mkdirSync(bare);
    copyFileSync(executablePath(), join(bare, "korvia-viewer"));
    file = join(work, "plain-hello.pdf");
    copyFileSync(join(repoRoot, "ui/tests/fixtures/hello-world.pdf"), file);
    const previous = process.env.KORVIA_EXE;
    process.env.KORVIA_EXE = join(bare, "korvia-viewer");
    try {
      app = await startApp({ args: [file], cwd: work });
    } finally {
      if (previous === undefined) delete process.env.KORVIA_EXE;
      else process.env.KORVIA_EXE = previous;
    }
    await waitForDocument(app);
  });

  afterAll(async () => {
    await app?.close();
  });

  it("opens and draws the file through the channel", async () => {
    expect(await app.exec<string>(`return [typeof readInto, typeof writeFrom, typeof releaseMemory].join(" ");`)).toBe(
      "undefined undefined undefined",
    );
    expect(await pageText(app, 1, 30000)).toBe("Hello World");
    expect(webProcessDescriptorsOf(app, "plain-hello.pdf")).toBe(0);
  });

  it("saves with the document as the request's body", async () => {
    await focusDocument(app);
    await press(app, "ctrl+r");
    await waitFor(async () => windowTitle(app) === `\u25CF plain-hello.pdf${SUFFIX}`, "the unsaved mark");
    await press(app, "ctrl+s");
    await waitFor(async () => windowTitle(app) === `plain-hello.pdf${SUFFIX}`, "the clean title after saving", 30000);
    expect(pageOneRotation(file)).toBe(90);
  });
});
