// File access, saving and the stores through the real channel of the running program.

import { createHash } from "node:crypto";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import { callHost, startApp, waitFor, type RunningApp } from "./harness";

const fixture = Buffer.from("%PDF-1.4\n%services fixture\n1 0 obj\n<<>>\nendobj\n%%EOF\n");

async function started(args: string[], cwd: string, stateHome: string): Promise<RunningApp> {
  const app = await startApp({ args, cwd, stateHome });
  await waitFor(() => app.exec<boolean>(`return document.readyState === "complete";`), "page load");
  return app;
}

describe("host services through the channel", () => {
  let work: string;
  let state: string;
  let doc: string;
  let app: RunningApp | undefined;

  beforeAll(() => {
    work = mkdtempSync(join(tmpdir(), "korvia-services-"));
    state = mkdtempSync(join(tmpdir(), "korvia-services-state-"));
    doc = join(work, "doc é.pdf");
    writeFileSync(doc, fixture);
    writeFileSync(join(work, "other.pdf"), fixture);
  });

  afterEach(async () => {
    await app?.close();
    app = undefined;
  });

  afterAll(() => {
    rmSync(work, { recursive: true, force: true });
    rmSync(state, { recursive: true, force: true });
  });

  it("describes and reads an opened file, and refuses others", async () => {
    app = await started([doc], work, state);
    const stat = await callHost(app, "stat_file", { path: doc });
    const key = createHash("sha256").update(fixture).digest("hex") + "-" + fixture.length;
    expect(stat.json).toEqual({ path: doc, name: "doc é.pdf", size: fixture.length, key });

    const range = await callHost(app, "read_file_range", { path: doc, offset: 9, length: 100000000 });
    expect(range.type).toBe("application/octet-stream");
    expect(Buffer.from(range.bytes ?? [])).toEqual(fixture.subarray(9));
    const past = await callHost(app, "read_file_range", { path: doc, offset: 1000, length: 10 });
    expect(past.bytes).toEqual([]);

    const other = join(work, "other.pdf");
    const refused = await callHost(app, "read_file_range", { path: other, offset: 0, length: 10 });
    expect(refused.status).toBeGreaterThanOrEqual(400);
    expect(refused.text).toBe("File was not opened by the user.");
    const refusedStat = await callHost(app, "stat_file", { path: other });
    expect(refusedStat.text).toBe(`“${other}” was not opened by the user.`);
  });

  it("saves raw bytes over an opened file and checks the request", async () => {
    app = await started([doc], work, state);
    const saved = Buffer.from("%PDF-1.7\nsaved by the host\n");
    const answer = await callHost(app, "save_file", [...saved], {
      bytes: true,
      headers: { path: encodeURIComponent(doc) },
    });
    expect(answer.json).toBeNull();
    expect(readFileSync(doc)).toEqual(saved);

    const stray = await callHost(app, "save_file", [1, 2, 3], { bytes: true, headers: { path: "a%2" } });
    expect(stray.text).toBe("Missing file path.");
    const asJson = await callHost(app, "save_file", { bytes: [1, 2] }, { headers: { path: encodeURIComponent(doc) } });
    expect(asJson.text).toBe("Expected file contents.");
    const other = join(work, "other.pdf");
    const refused = await callHost(app, "save_file", [1], {
      bytes: true,
      headers: { path: encodeURIComponent(other) },
    });
    expect(refused.text).toBe(`“${other}” was not opened or chosen by the user.`);
    expect(readFileSync(doc)).toEqual(saved);
    writeFileSync(doc, fixture);
  });

  it("keeps the recent list and positions across a restart, and allows recent paths again", async () => {
    app = await started([doc], work, state);
    // A page cannot make a file readable in the next run by listing it as recent.
    const other = join(work, "other.pdf");
    const stranger = await callHost(app, "recent_add", { path: other, name: "other.pdf" });
    expect(stranger.status).toBe(400);
    expect(stranger.text).toBe(`“${other}” was not opened by the user.`);
    const recent = await callHost(app, "recent_add", { path: doc, name: "doc é.pdf" });
    expect((recent.json as { path: string }[])[0].path).toBe(doc);
    const position = { page: 3, offset: 0.5, zoomMode: "fitWidth", scale: 1.25, updatedAt: 5 };
    expect((await callHost(app, "position_set", { key: "k-1", position })).json).toBeNull();
    const missing = await callHost(app, "position_set", { key: "k-2", position: { page: 1 } });
    expect(missing.status).toBeGreaterThanOrEqual(400);
    await app.close();

    app = await started([], work, state);
    const list = (await callHost(app, "recent_list")).json as { path: string; name: string; openedAt: number }[];
    expect(list.map((f) => f.path)).toEqual([doc]);
    const stored = (await callHost(app, "position_get", { key: "k-1" })).json as { updatedAt: number };
    expect(stored).toMatchObject({ page: 3, offset: 0.5, zoomMode: "fitWidth", scale: 1.25 });
    expect(stored.updatedAt).toBeGreaterThan(5);
    expect((await callHost(app, "position_get", { key: "never" })).json).toBeNull();
    expect((await callHost(app, "stat_file", { path: doc })).status).toBe(200);
    expect((await callHost(app, "stat_file", { path: other })).status).toBe(400);
  });

  it("stores signatures encrypted and refuses a sixth", async () => {
    app = await started([], work, state);
    for (let i = 0; i < 5; i++) {
      const added = await callHost(app, "signatures_add", { name: ` Sig ${i} `, art: { type: "ink", strokes: [] } });
      expect(added.status).toBe(200);
    }
    const sixth = await callHost(app, "signatures_add", { name: "six", art: { type: "ink" } });
    expect(sixth.text).toBe("You can save up to 5 signatures. Delete one first.");
    const list = (await callHost(app, "signatures_list")).json as { name: string }[];
    expect(list.map((s) => s.name)).toEqual(["Sig 0", "Sig 1", "Sig 2", "Sig 3", "Sig 4"]);
    const file = readFileSync(join(state, "config", "app.korvia.Viewer", "signatures.dat"));
    expect(file.subarray(0, 6).toString("latin1")).toBe("KVSIG\u0001");
    expect(file.includes("Sig 0")).toBe(false);
    expect((await callHost(app, "signatures_delete_all")).json).toBeNull();
  });
});
