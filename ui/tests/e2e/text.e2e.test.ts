// Shaped text's assets in the real program: the fonts and the subsetting module are served from
// the UI's stored files, and the web view compiles HarfBuzz's WebAssembly under the program's
// content security policy.

import { readdirSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, expect, it } from "vitest";
import { startApp, waitFor, type RunningApp } from "./harness";

let app: RunningApp;

beforeAll(async () => {
  app = await startApp();
  await waitFor(() => app.exec<boolean>(`return document.readyState === "complete";`), "page load");
});

afterAll(async () => {
  await app?.close();
});

it("serves the seven fonts and compiles the shaping and subsetting modules", async () => {
  const shaper = readdirSync(join(__dirname, "../../dist/assets")).find((f) => /^harfbuzz-.*\.wasm$/.test(f));
  expect(shaper).toBeDefined();
  const result = await app.exec<Record<string, string>>(
    `const [shaper] = args;
     const out = {};
     for (const name of ["NotoSans-Regular.ttf", "NotoSansArabic-Regular.ttf", "NotoSansCoptic-Regular.ttf",
                         "GreatVibes-Regular.ttf", "Caveat-Regular.ttf", "ArefRuqaa-Regular.ttf", "Amiri-Regular.ttf"]) {
       const response = await fetch("text/" + name);
       const bytes = new Uint8Array(await response.arrayBuffer());
       out[name] = response.status + " " + response.headers.get("content-type") + " " + (bytes[0] === 0 && bytes[1] === 1 ? "truetype" : "other");
     }
     for (const file of ["text/hb-subset.wasm", "assets/" + shaper]) {
       try {
         const module = await WebAssembly.compile(await (await fetch(file)).arrayBuffer());
         out[file] = "compiled " + WebAssembly.Module.exports(module).length;
       } catch (err) {
         out[file] = "failed " + err;
       }
     }
     return out;`,
    shaper,
  );
  for (const name of ["NotoSans", "NotoSansArabic", "NotoSansCoptic", "GreatVibes", "Caveat", "ArefRuqaa", "Amiri"]) {
    expect(result[`${name}-Regular.ttf`]).toBe("200 font/ttf truetype");
  }
  expect(result["text/hb-subset.wasm"]).toMatch(/^compiled \d+$/);
  expect(result[`assets/${shaper}`]).toMatch(/^compiled \d+$/);
});
