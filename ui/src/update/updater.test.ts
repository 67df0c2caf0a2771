import { describe, expect, test } from "vitest";
import {
  CHECKING_TEXT,
  NOT_AVAILABLE_TEXT,
  UP_TO_DATE_TEXT,
  Updater,
  bannerVisible,
  updateMenuItem,
  type CheckAnswer,
} from "./updater";

/** An updater whose host answers are settled by the test. */
function harness(answers: Array<CheckAnswer | Error>, installError?: Error) {
  const toasts: string[] = [];
  let checks = 0;
  let installs = 0;
  const pending: Array<() => void> = [];
  const updater = new Updater({
    checkCommand: () =>
      new Promise<CheckAnswer>((resolve, reject) => {
        const answer = answers[checks++]!;
        pending.push(() => (answer instanceof Error ? reject(answer) : resolve(answer)));
      }),
    installCommand: async () => {
      installs++;
      if (installError) throw installError;
    },
    toast: (text) => toasts.push(text),
  });
  const settle = () => pending.shift()!();
  return { updater, toasts, settle, checks: () => checks, installs: () => installs };
}

describe("Updater.check", () => {
  test("answers each status with its toast, unless quiet", async () => {
    const cases: Array<{ answer: CheckAnswer | Error; loud: string[] }> = [
      { answer: { status: "upToDate" }, loud: [CHECKING_TEXT, UP_TO_DATE_TEXT] },
      { answer: { status: "disabled" }, loud: [CHECKING_TEXT, NOT_AVAILABLE_TEXT] },
      { answer: new Error("Download request failed with status: 404"),
        loud: [CHECKING_TEXT, "Couldn't check for updates: Download request failed with status: 404"] },
      { answer: { status: "ready", version: "1.2.0" }, loud: [CHECKING_TEXT] },
    ];
    for (const c of cases) {
      for (const quiet of [false, true]) {
        const h = harness([c.answer]);
        const done = h.updater.check(quiet);
        expect(h.updater.state.get().checking).toBe(true);
        h.settle();
        await done;
        expect(h.toasts, JSON.stringify(c.answer)).toEqual(quiet ? [] : c.loud);
        expect(h.updater.state.get().checking).toBe(false);
        expect(h.updater.state.get().ready).toBe(c.answer instanceof Error || c.answer.status !== "ready" ? null : "1.2.0");
      }
    }
  });

  test("a second check while one runs does nothing", async () => {
    const h = harness([{ status: "upToDate" }, { status: "upToDate" }]);
    const first = h.updater.check(false);
    await h.updater.check(false);
    expect(h.checks()).toBe(1);
    h.settle();
    await first;
    expect(h.toasts).toEqual([CHECKING_TEXT, UP_TO_DATE_TEXT]);
  });

  test("a ready update stays ready and shows the banner again after a later ready check", async () => {
    const h = harness([{ status: "ready", version: "1.2.0" }, { status: "upToDate" }, new Error("offline"),
      { status: "ready", version: "1.3.0" }]);
    const run = async (quiet: boolean) => {
      const done = h.updater.check(quiet);
      h.settle();
      await done;
    };
    await run(true);
    expect(bannerVisible(h.updater.state.get())).toBe(true);
    h.updater.hideBanner();
    expect(bannerVisible(h.updater.state.get())).toBe(false);
    expect(updateMenuItem(h.updater.state.get())).toEqual({ label: "Restart to install update", disabled: false, install: true });
    await run(false);
    await run(false);
    expect(h.updater.state.get()).toEqual({ ready: "1.2.0", bannerHidden: true, checking: false });
    await run(true);
    expect(h.updater.state.get()).toEqual({ ready: "1.3.0", bannerHidden: false, checking: false });
  });
});

describe("Updater.install", () => {
  test("runs the guard first and stops silently when it refuses", async () => {
    const h = harness([]);
    h.updater.setInstallGuard(async () => false);
    await h.updater.install();
    expect(h.installs()).toBe(0);
    expect(h.toasts).toEqual([]);
    h.updater.setInstallGuard(async () => true);
    await h.updater.install();
    expect(h.installs()).toBe(1);
  });

  test("shows an install failure", async () => {
    const h = harness([], new Error("No update has been downloaded."));
    await h.updater.install();
    expect(h.toasts).toEqual(["Couldn't install the update: No update has been downloaded."]);
  });
});

describe("updateMenuItem", () => {
  test("offers a check, disabled while one runs", () => {
    expect(updateMenuItem({ ready: null, bannerHidden: false, checking: false })).toEqual({ label: "Check for updates", disabled: false, install: false });
    expect(updateMenuItem({ ready: null, bannerHidden: false, checking: true }).disabled).toBe(true);
  });
});
