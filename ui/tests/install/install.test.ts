// `make install`, `make uninstall` and the Debian package, checked with the desktop's own tools
// (desktop-file-validate, appstream-util, lintian, xdg-mime, gio) and by running what was installed.
import { lstatSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, readlinkSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, relative } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { callHost, repoRoot, waitFor, type RunningApp } from "../e2e/harness";
import { tabsOf, waitForPaintedPage, writePdf } from "../e2e/reading-support";
import { mustRun, run, startAppWith } from "./support";

const build = join(repoRoot, "build");
const iconSizes = [16, 24, 32, 48, 64, 128, 256, 512];
let work: string;

// `make install` without rebuilding: the suite runs after the host is built.
function make(target: string, variables: Record<string, string>, env: NodeJS.ProcessEnv = process.env) {
  const args = ["--no-print-directory", "-C", repoRoot, "-o", "host", target];
  for (const [name, value] of Object.entries(variables)) args.push(`${name}=${value}`);
  return mustRun("make", args, { env });
}

/** Every file and link below `root`, as paths relative to it. */
function filesUnder(root: string): string[] {
  const found: string[] = [];
  const walk = (dir: string) => {
    for (const entry of readdirSync(dir, { withFileTypes: true })) {
      const path = join(dir, entry.name);
      if (entry.isDirectory()) walk(path);
      else found.push(relative(root, path));
    }
  };
  walk(root);
  return found.sort();
}

function installedFiles(prefix: string): string[] {
  return [
    `${prefix}/bin/korvia-viewer`,
    `${prefix}/lib/korvia-viewer/THIRD_PARTY_NOTICES.txt`,
    `${prefix}/lib/korvia-viewer/korvia-viewer`,
    `${prefix}/lib/korvia-viewer/web-extension/libkorvia-web-extension.so`,
    `${prefix}/share/applications/app.korvia.Viewer.desktop`,
    ...iconSizes.map((s) => `${prefix}/share/icons/hicolor/${s}x${s}/apps/app.korvia.Viewer.png`),
    `${prefix}/share/icons/hicolor/scalable/apps/app.korvia.Viewer.svg`,
    `${prefix}/share/metainfo/app.korvia.Viewer.metainfo.xml`,
  ].sort();
}

function pngSize(path: string): [number, number] {
  const bytes = readFileSync(path);
  return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
}

/** Share of the screen showing the fixture's dark blue bar, from a screenshot of the X server. */
function blueShareOfScreen(app: RunningApp): number {
  const shot = join(work, `screen-${Date.now()}.png`);
  mustRun("import", ["-window", "root", shot], { env: app.env });
  const share = mustRun("convert", [
    shot, "-fuzz", "12%", "-fill", "white", "-opaque", "rgb(26,51,153)",
    "-fill", "black", "+opaque", "white", "-format", "%[fx:mean]", "info:",
  ]);
  return Number(share);
}

beforeAll(async () => {
  work = mkdtempSync(join(tmpdir(), "korvia-install-"));
  await writePdf(join(work, "first.pdf"), [{ lines: ["First document"] }]);
  await writePdf(join(work, "second.pdf"), [{ lines: ["Second document"] }]);
});

afterAll(() => {
  rmSync(work, { recursive: true, force: true });
});

describe("make install", () => {
  it("stages the program, menu entry, icons and metainfo under DESTDIR, and uninstall removes them", () => {
    const stage = join(work, "stage");
    const manifest = join(work, "stage-manifest.txt");
    make("install", { DESTDIR: stage, PREFIX: "/opt/korvia", MANIFEST: manifest });

    const expected = installedFiles("opt/korvia");
    expect(filesUnder(stage)).toEqual(expected);
    // The manifest names the installed paths as they will be once the staged tree is in place.
    const listed = readFileSync(manifest, "utf8").trim().split("\n").map((p) => relative("/", p));
    expect(listed.sort()).toEqual(expected);

    expect(readlinkSync(join(stage, "opt/korvia/bin/korvia-viewer"))).toBe("../lib/korvia-viewer/korvia-viewer");
    const desktop = readFileSync(join(stage, "opt/korvia/share/applications/app.korvia.Viewer.desktop"), "utf8");
    expect(desktop).toMatch(/^Exec=\/opt\/korvia\/bin\/korvia-viewer %F$/m);
    expect(desktop).toMatch(/^MimeType=application\/pdf;$/m);
    for (const size of iconSizes) {
      const png = join(stage, `opt/korvia/share/icons/hicolor/${size}x${size}/apps/app.korvia.Viewer.png`);
      expect(pngSize(png), `${size} px icon`).toEqual([size, size]);
    }

    const validDesktop = run("desktop-file-validate", [join(stage, "opt/korvia/share/applications/app.korvia.Viewer.desktop")]);
    expect(validDesktop.out).toBe("");
    expect(validDesktop.status).toBe(0);
    const validMetainfo = run("appstream-util", ["validate-relax", "--nonet",
      join(stage, "opt/korvia/share/metainfo/app.korvia.Viewer.metainfo.xml")]);
    expect(validMetainfo.status, validMetainfo.out).toBe(0);

    make("uninstall", { DESTDIR: stage, MANIFEST: manifest });
    expect(filesUnder(stage)).toEqual([]);
  });
});

describe("make package", () => {
  let deb: string;

  it("builds a Debian package with computed dependencies that lintian accepts", () => {
    const out = join(work, "package");
    // gzip instead of xz only to keep the test quick; everything else is the package's own setting.
    mustRun("cpack", ["--config", join(build, "CPackConfig.cmake"), "-B", out, "-D", "CPACK_DEBIAN_COMPRESSION_TYPE=gzip"]);
    const debs = readdirSync(out).filter((name) => name.endsWith(".deb"));
    expect(debs).toHaveLength(1);
    deb = join(out, debs[0]!);

    const depends = mustRun("dpkg-deb", ["-f", deb, "Depends"]);
    for (const library of ["libgtk-4-1", "libwebkitgtk-6.0-4", "libsodium23", "libc6"]) {
      expect(depends).toContain(library);
    }
    const contents = mustRun("dpkg-deb", ["-c", deb]);
    expect(contents).toContain("./usr/lib/korvia-viewer/korvia-viewer");
    expect(contents).toContain("./usr/share/doc/korvia-viewer/copyright");

    const lintian = run("lintian", ["--no-tag-display-limit", deb]);
    const errors = lintian.out.split("\n").filter((line) => line.startsWith("E:"));
    expect(errors).toEqual([]);
  });

  it("runs from the unpacked package and draws a PDF", async () => {
    expect(deb, "the package test ran first").toBeDefined();
    const root = join(work, "root");
    mustRun("dpkg", ["-x", deb, root]);
    const app = await startAppWith(join(root, "usr/bin/korvia-viewer"), [join(work, "first.pdf")]);
    try {
      await waitForPaintedPage(app, 1, 90000);
      const share = await waitFor(async () => {
        const value = blueShareOfScreen(app);
        return value > 0.0005 && value;
      }, "the page on screen");
      expect(share).toBeGreaterThan(0.0005);
      // A distribution's package is updated by the distribution: it carries no update key.
      const check = await callHost(app, "update_check");
      expect(check.json).toEqual({ status: "disabled" });
    } finally {
      await app.close();
    }
  });
});

/** WM_CLASS of the app's top-level window, as the X server has it. */
function windowClasses(app: RunningApp): string {
  const tree = mustRun("xwininfo", ["-root", "-children"], { env: app.env });
  const id = /^\s+(0x[0-9a-f]+) "[^"]*Korvia Viewer"/m.exec(tree)?.[1];
  if (!id) throw new Error(`no Korvia Viewer window in:\n${tree}`);
  return mustRun("xprop", ["-id", id, "WM_CLASS"], { env: app.env });
}

describe("a fresh home", () => {
  it("installs into ~/.local, becomes the PDF handler, and gio open adds a tab to the running window", async () => {
    const home = join(work, "home");
    mkdirSync(home);
    const homeEnv = {
      HOME: home,
      XDG_CONFIG_HOME: join(home, ".config"),
      XDG_DATA_HOME: join(home, ".local/share"),
      XDG_CACHE_HOME: join(home, ".cache"),
      XDG_DATA_DIRS: "/usr/share",
    };
    const manifest = join(work, "home-manifest.txt");
    const env: NodeJS.ProcessEnv = { ...process.env, ...homeEnv };
    delete env.PREFIX;
    delete env.DESTDIR;
    make("install", { MANIFEST: manifest }, env);
    expect(lstatSync(join(home, ".local/bin/korvia-viewer")).isSymbolicLink()).toBe(true);

    mustRun("xdg-mime", ["default", "app.korvia.Viewer.desktop", "application/pdf"], { env });
    expect(mustRun("xdg-mime", ["query", "default", "application/pdf"], { env }).trim()).toBe("app.korvia.Viewer.desktop");

    const app = await startAppWith(join(home, ".local/bin/korvia-viewer"), [join(work, "first.pdf")], homeEnv);
    try {
      await waitForPaintedPage(app, 1, 90000);
      // The menu entry claims the window through its X11 class.
      const desktop = readFileSync(join(home, ".local/share/applications/app.korvia.Viewer.desktop"), "utf8");
      const wmClass = /^StartupWMClass=(.*)$/m.exec(desktop)?.[1];
      expect(windowClasses(app)).toContain(`"${wmClass}"`);

      mustRun("gio", ["open", join(work, "second.pdf")], { env: app.env });
      const tabs = await waitFor(async () => {
        const now = await tabsOf(app);
        return now.length === 2 && now;
      }, "a second tab", 30000);
      expect(tabs.map((t) => t.title)).toEqual(["first.pdf", "second.pdf"]);
      expect(await app.session.windowHandles()).toHaveLength(1);
    } finally {
      await app.close();
    }

    make("uninstall", { MANIFEST: manifest }, env);
    // The menu cache belongs to the folder, not to the program; it is refreshed without our entry.
    const cache = "share/applications/mimeinfo.cache";
    expect(filesUnder(join(home, ".local")).filter((p) => p !== cache)).toEqual([]);
    expect(readFileSync(join(home, ".local", cache), "utf8")).not.toContain("korvia");
  });
});
