// The document engine in the real program: a file named on the command line is opened through the
// host's stat_file/read_file_range, page 1 is rendered and its text reaches the selectable overlay.
import { copyFileSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, expect, it } from "vitest";
import { repoRoot, startApp, waitFor, type RunningApp } from "./harness";

let app: RunningApp;
let work: string;

beforeAll(async () => {
  work = mkdtempSync(join(tmpdir(), "korvia-e2e-engine-"));
  const file = join(work, "hello-world.pdf");
  copyFileSync(join(repoRoot, "ui/tests/fixtures/hello-world.pdf"), file);
  app = await startApp({ args: [file], cwd: work });
  await waitFor(() => app.exec<boolean>(`return document.readyState === "complete";`), "page load");
});

afterAll(async () => {
  await app?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

it("opens a host file, renders page 1 and yields its text", async () => {
  const text = await waitFor(
    () =>
      app.exec<string | false>(`
        const layer = [...document.querySelectorAll("[data-korvia-text-layer]")].find((el) => el.textContent.includes("Hello"));
        return layer ? layer.textContent : false;`),
    "the text overlay of page 1",
    30000,
  );
  expect(text.replace(/\s+/g, " ").trim()).toBe("Hello World");
  const painted = await waitFor(
    () =>
      app.exec<boolean>(`
        for (const canvas of document.querySelectorAll("canvas")) {
          if (canvas.width === 0 || canvas.height === 0) continue;
          const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
          for (let i = 0; i < data.length; i += 4) if (data[i] < 128 && data[i + 3] > 0) return true;
        }
        return false;`),
    "a rendered page with dark text",
    30000,
  );
  expect(painted).toBe(true);
});
