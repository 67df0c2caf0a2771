import { copyFileSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { createRequire } from "node:module";
const require = createRequire(import.meta.url);
import { afterAll, beforeAll, describe, it } from "vitest";
import { startApp, waitFor, type RunningApp } from "./harness";
import { click, drag, pageText, press, waitForDocument, type Point } from "./reading-support";

const FIXTURE = fileURLToPath(new URL("../fixtures/markup.pdf", import.meta.url));
function at(app: RunningApp, x: number, y: number): Promise<Point> {
  return app.exec<Point>(
    `const r = document.querySelector('.page-tile[data-page="1"]').getBoundingClientRect();
     const s = r.width / 612;
     return { x: r.left + args[0] * s, y: r.top + args[1] * s };`, x, y);
}
async function line(app: RunningApp, from: [number, number], to: [number, number], steps = 6) {
  const a = await at(app, ...from);
  const b = await at(app, ...to);
  const path = Array.from({ length: steps }, (_, i) => ({ x: a.x + ((b.x - a.x) * (i + 1)) / steps, y: a.y + ((b.y - a.y) * (i + 1)) / steps }));
  await drag(app, a, path);
}
describe("debug", () => {
  let work: string;
  let app: RunningApp;
  beforeAll(async () => {
    work = mkdtempSync(join(tmpdir(), "korvia-e2e-dbg-"));
    const file = join(work, "markup.pdf");
    copyFileSync(FIXTURE, file);
    app = await startApp({ args: [file], cwd: work });
    await waitForDocument(app);
    await pageText(app, 1, 60000);
    await app.exec(`
      window.__log = [];
      const d = (e) => e.target && e.target.nodeName + "." + (e.target.className && e.target.className.baseVal !== undefined ? e.target.className.baseVal : e.target.className);
      for (const t of ["pointerdown","pointerup","pointercancel","gotpointercapture","lostpointercapture","mousedown","mouseup","selectstart","dragstart"]) {
        window.addEventListener(t, (e) => window.__log.push([t, d(e), e.pointerId, e.buttons, e.pointerType, e.defaultPrevented, String(getSelection())]), true);
      }
      let n = 0;
      window.addEventListener("pointermove", (e) => { if (n++ % 3 === 0) window.__log.push(["pointermove", d(e), e.pointerId, e.buttons]); }, true);
      document.addEventListener("selectionchange", () => window.__log.push(["selectionchange", String(getSelection())]));
      return true;`);
  });
  afterAll(async () => {
    await app?.close();
    if (work) rmSync(work, { recursive: true, force: true });
  });
  const shot = (app: RunningApp, name: string) => { try { require("node:child_process").execFileSync("import", ["-window", "root", `/tmp/m2/${name}.png`], { env: app.env }); } catch (e) { console.log("shot failed", String(e)); } };
  const dump = async (label: string) => {
    console.log(label, JSON.stringify(await app.exec(`return window.__log;`), null, 0).replaceAll("],[", "],\n["));
    console.log("items", await app.exec(`return document.querySelectorAll(".markup-layer svg g[data-item-id]").length`));
    await app.exec(`window.__log = []; return true;`);
  };
  it("logs", async () => {
    await press(app, "ctrl+shift+a");
    await waitFor(() => app.exec<boolean>(`return !!document.querySelector('.markup-bar');`), "bar");
    await app.exec(`const tile = document.querySelector('.page-tile[data-page="1"]');
     let view = tile.parentElement;
     while (view && view.scrollHeight <= view.clientHeight) view = view.parentElement;
     view.scrollTop = 400; return true;`);
    await new Promise((r) => setTimeout(r, 1000));
    await click(app, '.markup-bar [aria-label="Select markup"]');
    await app.exec(`window.addEventListener("keydown", (e) => window.__log.push(["keydown", e.key, e.target.nodeName, e.defaultPrevented]), true); return true;`);
    await line(app, [150, 450], [210, 450]);
    await new Promise((r) => setTimeout(r, 3000));
    shot(app, "e-after-move");
    await dump("move");
    console.log(await app.exec(`return [...document.querySelectorAll('.markup-hit[data-file-ref]')].map(e => e.outerHTML + JSON.stringify(e.getBoundingClientRect()))`));
    await click(app, ".markup-hit[data-file-ref]");
    await new Promise((r) => setTimeout(r, 3000));
    shot(app, "f-after-note-click");
    console.log(await app.exec(`return [document.activeElement?.outerHTML.slice(0,200), !!document.querySelector('.note-card'), document.querySelectorAll('.markup-hit[data-file-ref]').length]`));
    await dump("note click");
    await press(app, "Delete");
    await new Promise((r) => setTimeout(r, 3000));
    shot(app, "d-after-delete");
    console.log(await app.exec(`return [document.activeElement?.outerHTML.slice(0,200), !!document.querySelector('.note-card'), document.querySelectorAll('.markup-hit[data-file-ref]').length]`));
    await dump("delete");
  });
});
