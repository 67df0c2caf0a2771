import { describe, expect, test, beforeEach } from "vitest";
import { useShellApp } from "./shellKit";

const kit = useShellApp();
const fresh = (recent?: unknown, viewport?: { width: number; height: number }) => kit.fresh({ recent, viewport });
const open = (...paths: string[]) => kit.open(...paths);

const title = () => kit.page.evaluate(() => document.title);
const tabTitles = () => kit.page.locator(".tab .tab-title").allTextContents();
const activeTab = () => kit.page.locator(".tab.active .tab-title").textContent();

describe("empty state and recent files", () => {
  test("shows the start page with the recent list, relative times and remove buttons", async () => {
    const now = Date.now();
    await fresh([
      { path: "/home/u/docs/report.pdf", name: "report.pdf", openedAt: now - 5 * 60_000 },
      { path: "plain.pdf", name: "plain.pdf", openedAt: now - 1000 },
    ]);
    await expect.poll(() => kit.page.locator(".empty-state h1").textContent()).toBe("Open a PDF");
    expect(await kit.page.locator(".empty-state p").first().textContent()).toBe(
      "Drop a file anywhere in this window, or press Ctrl O",
    );
    expect(await kit.page.getByRole("button", { name: "Open file…" }).count()).toBe(1);
    await expect.poll(() => kit.page.locator(".recent-entry").count()).toBe(2);
    const first = kit.page.locator(".recent-entry").first();
    expect(await first.locator(".recent-name").textContent()).toBe("report.pdf");
    expect(await first.locator(".recent-folder").textContent()).toBe("/home/u/docs");
    expect(await first.locator(".recent-time").textContent()).toBe("5 minutes ago");
    expect(await kit.page.locator(".recent-entry").nth(1).locator(".recent-folder").textContent()).toBe("");
    expect(await kit.page.locator(".recent-entry").nth(1).locator(".recent-time").textContent()).toBe("Just now");

    await kit.page.getByRole("button", { name: "Remove report.pdf from recent files" }).click();
    await expect.poll(() => kit.page.locator(".recent-entry").count()).toBe(1);
    const stored = await kit.page.evaluate(() => JSON.parse(localStorage.getItem("korvia.recent")!));
    expect(stored.map((f: { name: string }) => f.name)).toEqual(["plain.pdf"]);
    expect(await title()).toBe("Korvia Viewer");
  });

  test("shows at most 8 recent entries", async () => {
    const now = Date.now();
    await fresh(Array.from({ length: 10 }, (_, i) => ({ path: `/f${i}.pdf`, name: `f${i}.pdf`, openedAt: now - i })));
    await expect.poll(() => kit.page.locator(".recent-entry").count()).toBe(8);
  });
});

describe("recent submenu", () => {
  test("lists up to 12 files and clears the list", async () => {
    const now = Date.now();
    await fresh(Array.from({ length: 13 }, (_, i) => ({ path: `/d/f${i}.pdf`, name: `f${i}.pdf`, openedAt: now - i })));
    await kit.page.getByRole("button", { name: "More" }).click();
    await kit.page.getByRole("menuitem", { name: "Open recent" }).click();
    const submenu = kit.page.getByRole("menu").nth(1);
    await expect.poll(() => submenu.getByRole("menuitem").count()).toBe(13);
    expect(await submenu.getByRole("menuitem").first().getAttribute("title")).toBe("/d/f0.pdf");
    await submenu.getByRole("menuitem", { name: "Clear recent files" }).click();
    await expect.poll(() => kit.page.locator(".recent-entry").count()).toBe(0);
    expect(await kit.page.evaluate(() => localStorage.getItem("korvia.recent"))).toBe("[]");
    await kit.page.getByRole("button", { name: "More" }).click();
    expect(await kit.page.getByRole("menuitem", { name: "Open recent" }).getAttribute("data-disabled")).toBe("");
    await kit.page.keyboard.press("Escape");
  });

  test("choosing a recent file opens it", async () => {
    await fresh([{ path: "/d/r.pdf", name: "r.pdf", openedAt: Date.now() }]);
    await kit.run((app) => (app.files["/d/r.pdf"] = {}));
    await kit.page.locator(".recent-open").click();
    await expect.poll(() => kit.page.locator(".title-bar .title-text").textContent()).toBe("r.pdf");
  });
});

describe("tabs", () => {
  beforeEach(() => fresh());

  test("the window title follows the active tab and its unsaved state", async () => {
    await open("/d/report.pdf");
    await expect.poll(title).toBe("report.pdf — Korvia Viewer");
    expect(await kit.page.locator(".title-bar .title-text").textContent()).toBe("report.pdf");
    await kit.page.getByRole("button", { name: "Edit" }).click();
    await expect.poll(title).toBe("● report.pdf — Korvia Viewer");
    expect(await kit.page.locator(".title-bar .unsaved-dot").count()).toBe(1);
  });

  test("the tab strip shows with two tabs; switching, cycling and closing", async () => {
    await open("/a.pdf");
    expect(await kit.page.locator(".tab-strip").count()).toBe(0);
    await open("/b.pdf", "/c.pdf");
    expect(await tabTitles()).toEqual(["a.pdf", "b.pdf", "c.pdf"]);
    expect(await activeTab()).toBe("c.pdf");
    await kit.page.locator(".tab", { hasText: "b.pdf" }).click();
    expect(await activeTab()).toBe("b.pdf");
    await kit.page.keyboard.press("Control+Tab");
    expect(await activeTab()).toBe("c.pdf");
    await kit.page.keyboard.press("Control+Shift+Tab");
    expect(await activeTab()).toBe("b.pdf");
    await kit.page.keyboard.press("Control+w");
    expect(await tabTitles()).toEqual(["a.pdf", "c.pdf"]);
    expect(await activeTab()).toBe("c.pdf");
    await kit.page.locator(".tab", { hasText: "a.pdf" }).click({ button: "middle" });
    await expect.poll(() => kit.page.locator(".tab-strip").count()).toBe(0);
    await kit.page.keyboard.press("Control+w");
    await expect.poll(() => kit.page.locator(".empty-state").count()).toBe(1);
  });

  test("opening a path that is already open activates its tab", async () => {
    await open("/a.pdf", "/b.pdf", "/a.pdf");
    expect(await tabTitles()).toEqual(["a.pdf", "b.pdf"]);
    expect(await activeTab()).toBe("a.pdf");
  });

  test("closing a dirty tab asks; Cancel keeps it, Don’t save closes it", async () => {
    await open("/a.pdf", "/b.pdf");
    await kit.page.locator(".tab", { hasText: "a.pdf" }).click();
    await kit.run((app) => app.editActive());
    await kit.page.locator(".tab", { hasText: "b.pdf" }).click();
    await kit.page.locator(".tab", { hasText: "a.pdf" }).hover();
    await kit.page.getByRole("button", { name: "Close a.pdf" }).click();
    const dialog = kit.page.getByRole("dialog");
    await expect.poll(() => dialog.locator(".dialog-title").textContent()).toBe("Save changes to “a.pdf”?");
    expect(await dialog.locator(".dialog-message").textContent()).toBe(
      "Your page changes will be lost if you don’t save them.",
    );
    expect(await dialog.locator(".dialog-buttons button").allTextContents()).toEqual(["Don’t save", "Cancel"]);
    expect(await activeTab()).toBe("a.pdf");
    await dialog.getByRole("button", { name: "Cancel" }).click();
    await expect.poll(() => dialog.count()).toBe(0);
    expect(await tabTitles()).toEqual(["a.pdf", "b.pdf"]);
    expect(await activeTab()).toBe("a.pdf");

    await kit.page.keyboard.press("Control+w");
    await dialog.getByRole("button", { name: "Don’t save" }).click();
    await expect.poll(tabTitles).toEqual([]);
    expect(await kit.page.locator(".title-bar .title-text").textContent()).toBe("b.pdf");
  });
});

describe("password and error cards", () => {
  beforeEach(() => fresh());

  test("a protected file asks for its password until the right one is given", async () => {
    await kit.run((app) => (app.files["/p.pdf"] = { password: "s3cret" }));
    await open("/p.pdf");
    const card = kit.page.locator(".password-card");
    await expect.poll(() => card.locator("h2").textContent()).toBe("Password required");
    expect(await card.locator("p").first().textContent()).toBe("p.pdf is protected. Enter its password to open it.");
    const field = card.getByPlaceholder("Password");
    expect(await field.getAttribute("autocomplete")).toBe("off");
    await expect.poll(() => kit.page.evaluate(() => document.activeElement?.getAttribute("placeholder"))).toBe("Password");
    const openButton = card.getByRole("button", { name: "Open" });
    expect(await openButton.isDisabled()).toBe(true);
    expect((await card.locator(".card-error").textContent())?.trim()).toBe("");

    await field.fill("wrong");
    await openButton.click();
    await expect.poll(() => card.locator(".card-error").textContent()).toBe("Incorrect password. Try again.");
    await expect
      .poll(() => kit.page.evaluate(() => (document.activeElement as HTMLInputElement).selectionEnd))
      .toBe(5);
    expect(await kit.page.evaluate(() => (document.activeElement as HTMLInputElement).selectionStart)).toBe(0);

    await field.fill("s3cret");
    await kit.page.keyboard.press("Enter");
    await expect.poll(() => kit.page.locator(".fake-doc").count()).toBe(1);
  });

  test("Cancel on the password card closes the tab", async () => {
    await kit.run((app) => (app.files["/p.pdf"] = { password: "x" }));
    await open("/p.pdf");
    await kit.page.locator(".password-card").getByRole("button", { name: "Cancel" }).click();
    await expect.poll(() => kit.page.locator(".empty-state").count()).toBe(1);
  });

  test("a missing file shows the error card; Try again opens it once it is back", async () => {
    await kit.run((app) => (app.files["/gone.pdf"] = { missing: true }));
    await open("/gone.pdf");
    const card = kit.page.locator(".error-card");
    await expect.poll(() => card.locator("h2").textContent()).toBe("Couldn’t open gone.pdf");
    expect(await card.locator(".card-message").textContent()).toBe(
      "Cannot open “/gone.pdf”: No such file or directory (os error 2)",
    );
    await kit.run((app) => (app.files["/gone.pdf"] = {}));
    await card.getByRole("button", { name: "Try again" }).click();
    await expect.poll(() => kit.page.locator(".fake-doc").count()).toBe(1);
  });

  test("Close tab on the error card closes it", async () => {
    await kit.run((app) => (app.files["/bad.pdf"] = { fail: "This file is not a valid PDF, or it is damaged." }));
    await open("/bad.pdf");
    await kit.page.locator(".error-card").getByRole("button", { name: "Close tab" }).click();
    await expect.poll(() => kit.page.locator(".empty-state").count()).toBe(1);
  });
});

describe("keyboard", () => {
  beforeEach(() => fresh());

  /** Presses a key and answers whether the default of its (non-modifier) key-down was prevented. */
  async function press(key: string): Promise<boolean> {
    await kit.page.evaluate(() => {
      const w = window as unknown as { prevented?: boolean; watching?: boolean };
      w.prevented = undefined;
      if (w.watching) return;
      w.watching = true;
      window.addEventListener("keydown", (e) => {
        if (!["Control", "Shift", "Alt", "Meta"].includes(e.key)) w.prevented = e.defaultPrevented;
      });
    });
    await kit.page.keyboard.press(key);
    return kit.page.evaluate(() => (window as unknown as { prevented: boolean }).prevented);
  }

  test("Ctrl+R rotates on a page but only suppresses reload inside a text field; Ctrl+A selects there", async () => {
    await open("/a.pdf");
    expect(await press("Control+r")).toBe(true);
    await expect.poll(() => kit.run((app) => app.rotations("/a.pdf"))).toEqual([90, 0, 0, 0]);

    await kit.run((app) => (app.files["/p.pdf"] = { password: "x" }));
    await open("/p.pdf");
    const field = kit.page.getByPlaceholder("Password");
    await field.fill("abc");
    expect(await press("Control+r")).toBe(true);
    expect(await press("Control+Shift+L")).toBe(true);
    expect(await kit.run((app) => app.rotations("/a.pdf"))).toEqual([90, 0, 0, 0]);
    expect(await press("Control+a")).toBe(false);
    expect(
      await kit.page.evaluate(() => {
        const input = document.activeElement as HTMLInputElement;
        return [input.selectionStart, input.selectionEnd];
      }),
    ).toEqual([0, 3]);
  });

  test("F5 is suppressed; Ctrl+O opens the file picker and its files open in tabs", async () => {
    expect(await press("F5")).toBe(true);
    // Chromium opens a file picker only with a recent user activation; a key chord alone does
    // not always count, so a click on the page comes first, as a user's would.
    await kit.page.mouse.click(640, 500);
    const chooser = kit.page.waitForEvent("filechooser");
    await kit.page.keyboard.press("Control+o");
    const picker = await chooser;
    expect(picker.isMultiple()).toBe(true);
    await picker.setFiles([
      { name: "one.pdf", mimeType: "application/pdf", buffer: Buffer.from("%PDF-1.4") },
      { name: "two.PDF", mimeType: "application/pdf", buffer: Buffer.from("%PDF-1.4") },
    ]);
    await expect.poll(tabTitles).toEqual(["one.pdf", "two.PDF"]);
  });
});

describe("title bar", () => {
  test.each([
    [1280, { field: true, buttons: true, menuButtons: false }],
    [700, { field: true, buttons: false, menuButtons: true }],
    [600, { field: false, buttons: false, menuButtons: true }],
  ])("at %i px", async (width, expected) => {
    await fresh(undefined, { width, height: 800 });
    await open("/a.pdf");
    await kit.run((app) => app.setPages(2, 12));
    await expect.poll(() => kit.page.locator(".title-bar .page-nav input").count()).toBe(expected.field ? 1 : 0);
    expect(await kit.page.locator(".title-bar").getByRole("button", { name: "Next page" }).count()).toBe(expected.buttons ? 1 : 0);
    await kit.page.getByRole("button", { name: "More" }).click();
    const menu = kit.page.getByRole("menu");
    await expect.poll(() => menu.isVisible()).toBe(true);
    expect(await menu.getByRole("menuitem", { name: /Previous page/ }).count()).toBe(expected.menuButtons ? 1 : 0);
    expect(await menu.locator(".menu-page-field input").count()).toBe(expected.field ? 0 : 1);
    await kit.page.keyboard.press("Escape");
  });

  test("without the host there are no caption buttons and the zoom control is disabled without a document", async () => {
    await fresh();
    expect(await kit.page.locator(".caption-buttons").count()).toBe(0);
    expect(await kit.page.getByRole("button", { name: "Zoom in" }).isDisabled()).toBe(true);
    expect(await kit.page.getByRole("button", { name: "Toggle sidebar" }).isDisabled()).toBe(true);
    expect(await kit.page.locator(".zoom-percent").textContent()).toBe("100%");
  });

  test("About shows the version and the notices button answers with its message", async () => {
    await fresh();
    await kit.page.getByRole("button", { name: "More" }).click();
    await kit.page.getByRole("menuitem", { name: "About Korvia Viewer" }).click();
    const dialog = kit.page.getByRole("dialog");
    await expect.poll(() => dialog.locator(".about-version").textContent()).toBe("Version dev · A fast, clean PDF reader");
    expect(await dialog.locator("a").first().textContent()).toBe("mozilla.github.io/pdf.js");
    await dialog.getByRole("button", { name: "Third-party notices" }).click();
    await expect.poll(() => kit.page.locator(".toast-message").textContent()).toBe("Third-party notices are installed with the app.");
    await kit.page.keyboard.press("Escape");
    await kit.page.getByRole("button", { name: "More" }).click();
    await kit.page.getByRole("menuitem", { name: "Send feedback" }).click();
    await expect.poll(() => kit.page.locator(".toast-message").textContent()).toBe("Send feedback works in the installed app.");
  });

  test("the theme follows the system preference", async () => {
    await fresh();
    await kit.page.emulateMedia({ colorScheme: "dark" });
    await expect.poll(() => kit.page.evaluate(() => document.documentElement.dataset.theme)).toBe("dark");
    await kit.page.emulateMedia({ colorScheme: "light" });
    await expect.poll(() => kit.page.evaluate(() => document.documentElement.dataset.theme)).toBe("light");
  });
});

describe("dropping files", () => {
  beforeEach(() => fresh());

  async function drag(type: "dragenter" | "dragover" | "dragleave" | "drop", names: string[]) {
    await kit.page.evaluate(
      ([t, list]) => {
        const data = new DataTransfer();
        for (const name of list) data.items.add(new File(["%PDF-1.4"], name, { type: name.endsWith(".txt") ? "text/plain" : "" }));
        document.querySelector(".main-area")!.dispatchEvent(
          new DragEvent(t, { dataTransfer: data, bubbles: true, cancelable: true, clientX: 400, clientY: 400 }),
        );
      },
      [type, names] as const,
    );
  }

  test("the overlay shows while files are dragged over and a drop opens only the PDF files", async () => {
    await drag("dragenter", ["a.pdf"]);
    await drag("dragover", ["a.pdf"]);
    await expect.poll(() => kit.page.locator(".drop-overlay").textContent()).toBe("Drop to open");
    await drag("dragenter", ["a.pdf"]);
    await drag("dragleave", ["a.pdf"]);
    expect(await kit.page.locator(".drop-overlay").count()).toBe(1);
    await drag("dragleave", ["a.pdf"]);
    await expect.poll(() => kit.page.locator(".drop-overlay").count()).toBe(0);

    await drag("dragenter", ["x.PDF", "notes.txt"]);
    await drag("dragover", ["x.PDF", "notes.txt"]);
    await drag("drop", ["x.PDF", "notes.txt"]);
    await expect.poll(() => kit.page.locator(".drop-overlay").count()).toBe(0);
    await expect.poll(() => kit.page.locator(".title-bar .title-text").textContent()).toBe("x.PDF");
    expect(await kit.page.locator(".fake-doc").count()).toBe(1);
  });
});
