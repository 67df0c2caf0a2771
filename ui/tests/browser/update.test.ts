// The update banner and the install step in the shell, over update commands the test answers.
import { beforeEach, expect, test } from "vitest";
import { useShellApp } from "./shellKit";

const kit = useShellApp();
beforeEach(() => kit.fresh());

const banner = () => kit.page.getByRole("status").filter({ hasText: "Update ready — restart to install" });
const installs = () => kit.run((app) => app.updates.installs);
const toasts = () => kit.page.locator(".toast-message").allTextContents();

async function answerReady(version: string) {
  await kit.run((app, v) => (app.updates.answer = { status: "ready", version: v }), version);
}

/** The quiet check the program runs after start-up. */
async function quietCheck() {
  const before = await kit.run((app) => app.updates.checks);
  await kit.run((app) => app.shell.features.get().checkForUpdates?.());
  await expect.poll(() => kit.run((app) => app.updates.checks)).toBe(before + 1);
}

async function menuItem(label: string) {
  await kit.page.getByRole("button", { name: "More" }).click();
  return kit.page.getByRole("menuitem", { name: label });
}

test("a ready update shows the banner; Later hides it until the next ready check, and the menu still installs", async () => {
  await answerReady("2.1.0");
  await (await menuItem("Check for updates")).click();
  await expect.poll(() => banner().count()).toBe(1);
  expect(await toasts()).toEqual(["Checking for updates…"]);
  await banner().getByRole("button", { name: "Restart" }).hover();
  await expect.poll(() => kit.page.getByRole("tooltip").textContent()).toBe("Install Korvia Viewer 2.1.0 and restart");

  const later = banner().getByRole("button", { name: "Later" });
  expect(await later.getAttribute("title")).toBe("Later");
  await later.click();
  await expect.poll(() => banner().count()).toBe(0);

  await (await menuItem("Restart to install update")).click();
  await expect.poll(installs).toBe(1);
  expect(await banner().count()).toBe(0);

  // Only a later check that finds an update brings the banner back.
  await quietCheck();
  await expect.poll(() => banner().count()).toBe(1);
});

test("installing asks about the unsaved tab only; Cancel abandons it and keeps both tabs, Don’t save goes ahead", async () => {
  await kit.open("/a.pdf", "/b.pdf");
  await kit.run((app) => app.editActive());
  await kit.page.locator(".tab", { hasText: "a.pdf" }).click();
  await answerReady("2.1.0");
  await quietCheck();
  await expect.poll(() => banner().count()).toBe(1);
  expect(await toasts()).toEqual([]);

  const dialog = kit.page.getByRole("dialog");
  const restart = () => banner().getByRole("button", { name: "Restart" }).click();
  await restart();
  await expect.poll(() => dialog.locator(".dialog-title").textContent()).toBe("Save changes to “b.pdf”?");
  await dialog.getByRole("button", { name: "Cancel" }).click();
  await expect.poll(() => dialog.count()).toBe(0);
  expect(await installs()).toBe(0);
  expect(await kit.page.locator(".tab .tab-title").allTextContents()).toEqual(["a.pdf", "b.pdf"]);

  await restart();
  await expect.poll(() => dialog.locator(".dialog-title").textContent()).toBe("Save changes to “b.pdf”?");
  await dialog.getByRole("button", { name: "Don’t save" }).click();
  await expect.poll(installs).toBe(1);
  // The clean tab was never asked about and stays open until the new program takes over, which
  // opens it again; the closed one is not handed on.
  expect(await dialog.count()).toBe(0);
  expect(await kit.page.locator(".title-bar .title-text").textContent()).toBe("a.pdf");
  expect(await kit.run((app) => app.updates.reopened)).toEqual(["/a.pdf"]);
});
