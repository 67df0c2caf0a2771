// Self-update of an installed program, end to end: a build made for these tests (its manifest on a
// local HTTPS server, its certificate trusted only by such builds) is installed into a temporary
// prefix, finds a newer release of itself signed with Debian's minisign, installs it and starts
// again; a kill in the middle of an install leaves a program that still starts and draws.
import { createServer, type Server } from "node:https";
import { cpSync, existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from "node:fs";
import { once } from "node:events";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { callHost, freePort, repoRoot, waitFor, type RunningApp } from "../e2e/harness";
import { click, press, tabsOf, waitForPaintedPage, windowTitle, writePdf } from "../e2e/reading-support";
import { mustRun, run, startAppWith } from "./support";

const build = join(repoRoot, "build-update-test");
const oldVersion = /project\(korvia_viewer VERSION ([0-9.]+)/.exec(readFileSync(join(repoRoot, "CMakeLists.txt"), "utf8"))![1]!;
const newVersion = "9.0.0";
const jobs = process.env.JOBS ?? "2";

let work: string;
let pristine: string; // the old version installed once; each case works on a copy
let server: Server;
let port: number;
const requests: { path: string; agent: string }[] = [];

function configure(settings: Record<string, string>): void {
  const args = ["-S", repoRoot, "-B", build, "-DCMAKE_BUILD_TYPE=RelWithDebInfo", "-DKORVIA_BUILD_TESTS=OFF"];
  for (const [name, value] of Object.entries(settings)) args.push(`-D${name}=${value}`);
  mustRun("cmake", args);
  mustRun("cmake", ["--build", build, `-j${jobs}`]);
}

/** A copy of the installed old version in its own prefix, and the program's path there. */
function freshInstall(name: string): { prefix: string; exe: string } {
  const prefix = join(work, name);
  cpSync(pristine, prefix, { recursive: true, verbatimSymlinks: true });
  return { prefix, exe: join(prefix, "bin/korvia-viewer") };
}

/** The version the new process announces when its quiet check fetches the manifest. */
function manifestFetchedBy(version: string): boolean {
  return requests.some((r) => r.path === "/latest.json" && r.agent === `Korvia-Viewer/${version}`);
}

/** Processes started from `prefix` that stopped themselves, by process id. */
function stoppedProgramsUnder(prefix: string): number[] {
  const found: number[] = [];
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const argv0 = readFileSync(`/proc/${entry}/cmdline`, "utf8").split("\0")[0] ?? "";
      const state = /\) (\S) /.exec(readFileSync(`/proc/${entry}/stat`, "utf8"))?.[1];
      if (argv0.startsWith(`${prefix}/`) && state === "T") found.push(Number(entry));
    } catch {
      // the process ended meanwhile
    }
  }
  return found;
}

/** The program's window title, or nothing while there is not exactly one such window. */
function titleOrNothing(app: RunningApp): string | undefined {
  try {
    return windowTitle(app);
  } catch {
    return undefined;
  }
}

async function startInstallFromBanner(app: RunningApp): Promise<void> {
  // The quiet check 5 s after start downloads and verifies the release before the banner shows.
  await waitFor(
    () => app.exec<boolean>(`return document.querySelector(".update-banner-restart") !== null;`),
    "the update banner",
    90000,
  );
  await click(app, ".update-banner-restart");
}

beforeAll(async () => {
  work = mkdtempSync(join(tmpdir(), "korvia-update-"));
  await writePdf(join(work, "first.pdf"), [{ lines: ["First document"] }]);
  await writePdf(join(work, "second.pdf"), [{ lines: ["Second document"] }]);

  mustRun("minisign", ["-G", "-W", "-p", join(work, "key.pub"), "-s", join(work, "key.sec")]);
  const publicKey = readFileSync(join(work, "key.pub")).toString("base64");
  const cert = join(work, "cert.pem");
  const key = join(work, "key.pem");
  mustRun("openssl", ["req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
    "-keyout", key, "-out", cert, "-days", "2", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"]);
  port = await freePort();

  // The installed version, then the same sources as the newer release.
  const settings = {
    KORVIA_UPDATE_TESTING: "ON",
    KORVIA_UPDATE_TEST_CERTIFICATE: cert,
    KORVIA_UPDATE_MANIFEST_URL: `https://127.0.0.1:${port}/latest.json`,
    KORVIA_UPDATE_PUBKEY: publicKey,
  };
  configure({ ...settings, KORVIA_APP_VERSION: "" });
  pristine = join(work, "pristine");
  mustRun("cmake", ["--install", build, "--prefix", pristine, "--strip"]);
  configure({ ...settings, KORVIA_APP_VERSION: newVersion });
  const packed = mustRun(join(repoRoot, "tools/release-archive.sh"), [build]);
  const archive = /^Wrote (.+)$/m.exec(packed)?.[1] ?? "";
  expect(archive, packed).toContain(`korvia-viewer-${newVersion}-`);
  mustRun("minisign", ["-S", "-s", join(work, "key.sec"), "-m", archive, "-x", join(work, "update.minisig"),
    "-t", `korvia-viewer ${newVersion}`]);
  const artifact = readFileSync(archive);
  const manifest = JSON.stringify({
    version: newVersion,
    notes: "Test release",
    pub_date: new Date().toISOString(),
    platforms: {
      [`linux-${process.arch === "arm64" ? "aarch64" : "x86_64"}`]: {
        url: `https://127.0.0.1:${port}/update.tar.gz`,
        signature: readFileSync(join(work, "update.minisig")).toString("base64"),
      },
    },
  });

  server = createServer({ key: readFileSync(key), cert: readFileSync(cert) }, (request, response) => {
    requests.push({ path: request.url ?? "", agent: request.headers["user-agent"] ?? "" });
    if (request.url === "/latest.json") response.end(manifest);
    else if (request.url === "/update.tar.gz") response.end(artifact);
    else response.writeHead(404).end();
  });
  server.listen(port, "127.0.0.1");
  await once(server, "listening");
}, 3600000);

afterAll(async () => {
  if (server) await new Promise((resolve) => server.close(resolve));
  if (work) rmSync(work, { recursive: true, force: true });
});

describe("a build for the update tests", () => {
  it("cannot be configured as a release build", () => {
    const scratch = mkdtempSync(join(tmpdir(), "korvia-release-config-"));
    try {
      for (const type of ["Release", "MinSizeRel"]) {
        const result = run("cmake", ["-S", repoRoot, "-B", scratch, `-DCMAKE_BUILD_TYPE=${type}`,
          "-DKORVIA_BUILD_TESTS=OFF", "-DKORVIA_UPDATE_TESTING=ON"]);
        expect(result.status, type).not.toBe(0);
        expect(result.out).toContain(`KORVIA_UPDATE_TESTING is for test builds: a ${type} build`);
      }
    } finally {
      rmSync(scratch, { recursive: true, force: true });
    }
  });
});

describe("updating an installed program", () => {
  it("installs a good update and the new version starts with the same files open", async () => {
    const { exe } = freshInstall("good");
    const app = await startAppWith(exe, [join(work, "first.pdf"), join(work, "second.pdf")]);
    try {
      await waitFor(async () => (await tabsOf(app)).length === 2, "two tabs", 90000);
      const before = await callHost(app, "app_info");
      expect((before.json as { version: string }).version).toBe(oldVersion);

      await startInstallFromBanner(app);
      // The new process's own quiet check names its version to the server.
      await waitFor(async () => manifestFetchedBy(newVersion), `version ${newVersion} running`, 120000);
      // The window's title names the active tab; the next tab names the other file.
      const titles = ["first.pdf — Korvia Viewer", "second.pdf — Korvia Viewer"];
      const shown = await waitFor(async () => {
        const title = titleOrNothing(app);
        return title !== undefined && titles.includes(title) && title;
      }, "the new window with a document", 60000);
      const other = titles.find((title) => title !== shown)!;
      await press(app, "ctrl+Tab");
      await waitFor(async () => titleOrNothing(app) === other, `the tab of ${other}`, 30000);
    } finally {
      await app.close();
    }
  });

  // Before the swap the old program must still be whole; after it, the new one.
  it.each([
    ["written", oldVersion],
    ["unpacked", oldVersion],
    ["replaced", newVersion],
  ])("a kill when the install has %s leaves a program that starts and draws", async (stage, expected) => {
    const { prefix, exe } = freshInstall(`killed-${stage}`);
    const installing = await startAppWith(exe, [join(work, "first.pdf")], { KORVIA_UPDATE_TEST_STOP: stage });
    try {
      await startInstallFromBanner(installing);
      const [pid] = await waitFor(async () => {
        const stopped = stoppedProgramsUnder(prefix);
        return stopped.length === 1 && stopped;
      }, `the install to stop at ${stage}`, 120000);
      process.kill(pid!, "SIGKILL");
      await waitFor(async () => !existsSync(`/proc/${pid}`) || readFileSync(`/proc/${pid}/stat`, "utf8").includes(") Z "),
        "the killed program to end");
    } finally {
      await installing.close();
    }

    const restarted = await startAppWith(exe, [join(work, "first.pdf")]);
    try {
      await waitForPaintedPage(restarted, 1, 90000);
      const info = await callHost(restarted, "app_info");
      expect((info.json as { version: string }).version).toBe(expected);
      expect(statSync(join(prefix, "lib/korvia-viewer/korvia-viewer")).isFile()).toBe(true);
    } finally {
      await restarted.close();
    }
  });
});
