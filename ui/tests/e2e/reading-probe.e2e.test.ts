import { it } from "vitest";
import { startApp } from "./harness";
it("probe", async () => {
  const t0 = Date.now();
  const app = await startApp({});
  console.log("session after", Date.now() - t0);
  console.log(JSON.stringify(await app.exec(`
    const t = performance.now();
    const raf = await Promise.race([new Promise((r) => requestAnimationFrame(() => r("raf " + (performance.now() - t)))), new Promise((r) => setTimeout(() => r("timeout"), 1500))]);
    const to = await new Promise((r) => { const s = performance.now(); setTimeout(() => r(performance.now() - s), 0); });
    return { raf, to, vis: document.visibilityState, ready: document.readyState, hasDispatch: typeof window.__korviaDispatch };`)));
  for (let i = 0; i < 8; i++) {
    await new Promise((r) => setTimeout(r, 500));
    console.log(Date.now() - t0, await app.exec(`return document.visibilityState;`));
  }
  await app.close();
});
