// The document engine in the real program: a file named on the command line is opened through the
// host's stat_file/read_file_range, page 1 is rendered and its text reaches the selectable overlay
// and search. The fixture's page 1 has a gap between "Hello" and "World", page 2 has the two words
// touching; the pages' overlays can fill in either order, so each is read from its own tile.
import { copyFileSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, expect, it } from "vitest";
import { webProcessPid } from "../bench/app";
import { repoRoot, startApp, waitFor, type RunningApp } from "./harness";
import { focusDocument, pageText, press, typeText, waitForDocument } from "./reading-support";

let app: RunningApp;
let work: string;

beforeAll(async () => {
  work = mkdtempSync(join(tmpdir(), "korvia-e2e-engine-"));
  const file = join(work, "hello-world.pdf");
  copyFileSync(join(repoRoot, "ui/tests/fixtures/hello-world.pdf"), file);
  app = await startApp({ args: [file], cwd: work });
  await waitFor(() => app.exec<boolean>(`return document.readyState === "complete";`), "page load");
  await waitForDocument(app);
});

afterAll(async () => {
  await app?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

it("opens a host file, renders page 1 and yields its text: a space across the gap, none between touching words", async () => {
  expect(await pageText(app, 1, 30000)).toBe("Hello World");
  expect(await pageText(app, 2, 30000)).toBe("HelloWorld");
  const spaces = await app.exec<string[]>(`
    return [...document.querySelectorAll('.page-tile[data-page="1"] [data-korvia-text-layer] span')]
      .map((span) => span.textContent);`);
  expect(spaces).toEqual(["Hello", " ", "World"]);

  const painted = await waitFor(
    () =>
      app.exec<boolean>(`
        const canvas = document.querySelector('.page-tile[data-page="1"] canvas');
        if (!canvas || canvas.width === 0 || canvas.height === 0) return false;
        const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
        for (let i = 0; i < data.length; i += 4) if (data[i] < 128 && data[i + 3] > 0) return true;
        return false;`),
    "a rendered page 1 with dark text",
    30000,
  );
  expect(painted).toBe(true);
});

it("finds the two words with their space on page 1 only", async () => {
  await focusDocument(app);
  await press(app, "ctrl+f");
  await waitFor(
    () => app.exec<boolean>(`return document.activeElement?.getAttribute("aria-label") === "Find in document";`),
    "the find field to take the focus",
  );
  await typeText(app, "Hello World");
  const found = await waitFor(
    () =>
      app.exec<{ count: string; pages: string[]; text: string[] } | false>(`
        const current = [...document.querySelectorAll(".page-tile .hl.current")];
        const count = document.querySelector('[role="search"] .search-count');
        // Typing is slower than the search's debounce on a loaded machine, so "Hello" alone may be
        // searched first: wait for the current match of the whole phrase.
        const whole = current.map((mark) => mark.textContent).join("") === "Hello World";
        return whole && count && {
          count: count.textContent,
          pages: [...new Set(current.map((mark) => mark.closest(".page-tile").dataset.page))],
          text: current.map((mark) => mark.textContent),
        };`),
    "a match of Hello World",
    20000,
  );
  expect(found.count).toBe("1 of 1");
  expect(found.pages).toEqual(["1"]);
  expect(found.text).toEqual(["Hello", " ", "World"]);
});

it("runs the web process without the script engine's top tier, as the host set it up", () => {
  const environment = readFileSync(`/proc/${webProcessPid(app)}/environ`, "utf8").split("\0");
  expect(environment).toContain("JSC_useFTLJIT=false");
});
