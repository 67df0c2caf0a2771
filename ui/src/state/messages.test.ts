import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { Messages, TOAST_DURATION_MS } from "./messages";

let m: Messages;
beforeEach(() => {
  m = new Messages();
});

const SAVE_QUESTION = {
  title: "Save changes?",
  message: "Your page changes will be lost if you don’t save them.",
  choices: [
    { id: "discard", label: "Don’t save" },
    { id: "cancel", label: "Cancel" },
    { id: "save", label: "Save", primary: true },
  ],
  dismissId: "cancel",
};

describe("showToast", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => {
    m.dismissToast();
    vi.useRealTimers();
  });

  test("shows the message, raises seq and clears it after 5000 ms", () => {
    const seq = m.toast.get().seq;
    m.showToast("Saved.");
    expect(m.toast.get()).toEqual({ message: "Saved.", seq: seq + 1 });
    vi.advanceTimersByTime(TOAST_DURATION_MS - 1);
    expect(m.toast.get().message).toBe("Saved.");
    vi.advanceTimersByTime(1);
    expect(m.toast.get().message).toBeNull();
  });

  test("a second toast replaces the first and its period counts from the second call", () => {
    m.showToast("first");
    vi.advanceTimersByTime(3000);
    m.showToast("second");
    expect(m.toast.get().message).toBe("second");
    vi.advanceTimersByTime(2500);
    expect(m.toast.get().message).toBe("second");
    vi.advanceTimersByTime(TOAST_DURATION_MS - 2500);
    expect(m.toast.get().message).toBeNull();
  });

  test("the same text twice is a new message", () => {
    const listener = vi.fn();
    const off = m.toast.subscribe(listener);
    m.showToast("again");
    m.showToast("again");
    off();
    expect(listener).toHaveBeenCalledTimes(2);
  });

  test("dismiss clears at once and the old timer does not clear a later message early", () => {
    m.showToast("one");
    vi.advanceTimersByTime(4000);
    m.dismissToast();
    expect(m.toast.get().message).toBeNull();
    m.showToast("two");
    vi.advanceTimersByTime(4000);
    expect(m.toast.get().message).toBe("two");
  });
});

describe("askChoice", () => {
  afterEach(() => m.dismissChoice());

  test("stores the request and resolves with the chosen id, then clears it", async () => {
    const answer = m.askChoice(SAVE_QUESTION);
    const request = m.choice.get().request;
    expect(request?.title).toBe("Save changes?");
    expect(request?.choices.map((c) => c.id)).toEqual(["discard", "cancel", "save"]);
    m.answerChoice(request!, "save");
    expect(m.choice.get().request).toBeNull();
    await expect(answer).resolves.toBe("save");
  });

  test("dismissing resolves with dismissId", async () => {
    const answer = m.askChoice(SAVE_QUESTION);
    m.dismissChoice();
    await expect(answer).resolves.toBe("cancel");
  });

  test("a second request resolves the pending one with its own dismissId before it shows", async () => {
    const order: string[] = [];
    const first = m.askChoice({ ...SAVE_QUESTION, dismissId: "first-dismissed" });
    void first.then((id) => order.push(`first:${id}:${m.choice.get().request?.title ?? "none"}`));
    const second = m.askChoice({ ...SAVE_QUESTION, title: "Second" });
    expect(m.choice.get().request?.title).toBe("Second");
    await expect(first).resolves.toBe("first-dismissed");
    m.answerChoice(m.choice.get().request!, "discard");
    await expect(second).resolves.toBe("discard");
    expect(order).toEqual(["first:first-dismissed:Second"]);
  });

  test("an answer for a request that is no longer pending is ignored", async () => {
    const first = m.askChoice(SAVE_QUESTION);
    const stale = m.choice.get().request!;
    const second = m.askChoice({ ...SAVE_QUESTION, title: "Second" });
    m.answerChoice(stale, "save");
    expect(m.choice.get().request?.title).toBe("Second");
    await expect(first).resolves.toBe("cancel");
    m.dismissChoice();
    await expect(second).resolves.toBe("cancel");
  });
});

describe("runBusy", () => {
  test("shows the message while the task runs and answers its result", async () => {
    let finish: (v: number) => void = () => {};
    const result = m.runBusy("Saving…", () => new Promise<number>((r) => (finish = r)));
    expect(m.busy.get().message).toBe("Saving…");
    finish(42);
    await expect(result).resolves.toBe(42);
    expect(m.busy.get().message).toBeNull();
  });

  test.each([
    ["a rejected promise", () => Promise.reject(new Error("disk full"))],
    [
      "a synchronous throw",
      () => {
        throw new Error("disk full");
      },
    ],
  ])("a task failing with %s removes the overlay and passes the same failure on", async (_n, task) => {
    const failure = m.runBusy("Saving…", task as () => Promise<never>);
    await expect(failure).rejects.toThrow("disk full");
    expect(m.busy.get().message).toBeNull();
  });

  test("accepts a promise as the task", async () => {
    await expect(m.runBusy("Working…", Promise.resolve("ok"))).resolves.toBe("ok");
    expect(m.busy.get().message).toBeNull();
  });

  test("input is blocked while busy, except while a question asked during the task is open", async () => {
    let finish: () => void = () => {};
    const task = m.runBusy("Saving…", () => new Promise<void>((r) => (finish = r)));
    expect(m.busyBlocksInput()).toBe(true);
    const answer = m.askChoice({ title: "Signed", message: "", choices: [{ id: "cancel", label: "Cancel" }], dismissId: "cancel" });
    expect(m.busyBlocksInput()).toBe(false);
    m.dismissChoice();
    await expect(answer).resolves.toBe("cancel");
    expect(m.busyBlocksInput()).toBe(true);
    finish();
    await task;
    expect(m.busyBlocksInput()).toBe(false);
  });

  test("overlapping tasks keep the overlay until the last one ends", async () => {
    let endOuter: () => void = () => {};
    let endInner: () => void = () => {};
    const outer = m.runBusy("Saving…", () => new Promise<void>((r) => (endOuter = r)));
    const inner = m.runBusy("Exporting…", () => new Promise<void>((r) => (endInner = r)));
    expect(m.busy.get().message).toBe("Exporting…");
    endInner();
    await inner;
    expect(m.busy.get().message).toBe("Saving…");
    endOuter();
    await outer;
    expect(m.busy.get().message).toBeNull();
  });
});

describe("two instances", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  test("share no toast, question, busy state or timer", async () => {
    const other = new Messages();
    other.showToast("elsewhere");
    vi.advanceTimersByTime(3000);
    m.showToast("here");
    const answer = m.askChoice(SAVE_QUESTION);
    let finish: () => void = () => {};
    const task = m.runBusy("Saving…", () => new Promise<void>((r) => (finish = r)));
    expect(other.choice.get().request).toBeNull();
    expect(other.busy.get().message).toBeNull();
    expect(other.busyBlocksInput()).toBe(false);
    // The other toast ends on its own timer; this one's runs on.
    vi.advanceTimersByTime(2000);
    expect(other.toast.get().message).toBeNull();
    expect(m.toast.get().message).toBe("here");
    other.dismissChoice();
    m.dismissChoice();
    await expect(answer).resolves.toBe("cancel");
    finish();
    await task;
  });
});
