import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import {
  TOAST_DURATION_MS,
  answerChoice,
  askChoice,
  busyBlocksInput,
  busyStore,
  choiceStore,
  dismissChoice,
  dismissToast,
  runBusy,
  showToast,
  toastStore,
} from "./messages";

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
    dismissToast();
    vi.useRealTimers();
  });

  test("shows the message, raises seq and clears it after 5000 ms", () => {
    const seq = toastStore.get().seq;
    showToast("Saved.");
    expect(toastStore.get()).toEqual({ message: "Saved.", seq: seq + 1 });
    vi.advanceTimersByTime(TOAST_DURATION_MS - 1);
    expect(toastStore.get().message).toBe("Saved.");
    vi.advanceTimersByTime(1);
    expect(toastStore.get().message).toBeNull();
  });

  test("a second toast replaces the first and its period counts from the second call", () => {
    showToast("first");
    vi.advanceTimersByTime(3000);
    showToast("second");
    expect(toastStore.get().message).toBe("second");
    vi.advanceTimersByTime(2500);
    expect(toastStore.get().message).toBe("second");
    vi.advanceTimersByTime(TOAST_DURATION_MS - 2500);
    expect(toastStore.get().message).toBeNull();
  });

  test("the same text twice is a new message", () => {
    const listener = vi.fn();
    const off = toastStore.subscribe(listener);
    showToast("again");
    showToast("again");
    off();
    expect(listener).toHaveBeenCalledTimes(2);
  });

  test("dismiss clears at once and the old timer does not clear a later message early", () => {
    showToast("one");
    vi.advanceTimersByTime(4000);
    dismissToast();
    expect(toastStore.get().message).toBeNull();
    showToast("two");
    vi.advanceTimersByTime(4000);
    expect(toastStore.get().message).toBe("two");
  });
});

describe("askChoice", () => {
  afterEach(() => dismissChoice());

  test("stores the request and resolves with the chosen id, then clears it", async () => {
    const answer = askChoice(SAVE_QUESTION);
    const request = choiceStore.get().request;
    expect(request?.title).toBe("Save changes?");
    expect(request?.choices.map((c) => c.id)).toEqual(["discard", "cancel", "save"]);
    answerChoice(request!, "save");
    expect(choiceStore.get().request).toBeNull();
    await expect(answer).resolves.toBe("save");
  });

  test("dismissing resolves with dismissId", async () => {
    const answer = askChoice(SAVE_QUESTION);
    dismissChoice();
    await expect(answer).resolves.toBe("cancel");
  });

  test("a second request resolves the pending one with its own dismissId before it shows", async () => {
    const order: string[] = [];
    const first = askChoice({ ...SAVE_QUESTION, dismissId: "first-dismissed" });
    void first.then((id) => order.push(`first:${id}:${choiceStore.get().request?.title ?? "none"}`));
    const second = askChoice({ ...SAVE_QUESTION, title: "Second" });
    expect(choiceStore.get().request?.title).toBe("Second");
    await expect(first).resolves.toBe("first-dismissed");
    answerChoice(choiceStore.get().request!, "discard");
    await expect(second).resolves.toBe("discard");
    expect(order).toEqual(["first:first-dismissed:Second"]);
  });

  test("an answer for a request that is no longer pending is ignored", async () => {
    const first = askChoice(SAVE_QUESTION);
    const stale = choiceStore.get().request!;
    const second = askChoice({ ...SAVE_QUESTION, title: "Second" });
    answerChoice(stale, "save");
    expect(choiceStore.get().request?.title).toBe("Second");
    await expect(first).resolves.toBe("cancel");
    dismissChoice();
    await expect(second).resolves.toBe("cancel");
  });
});

describe("runBusy", () => {
  test("shows the message while the task runs and answers its result", async () => {
    let finish: (v: number) => void = () => {};
    const result = runBusy("Saving…", () => new Promise<number>((r) => (finish = r)));
    expect(busyStore.get().message).toBe("Saving…");
    finish(42);
    await expect(result).resolves.toBe(42);
    expect(busyStore.get().message).toBeNull();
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
    const failure = runBusy("Saving…", task as () => Promise<never>);
    await expect(failure).rejects.toThrow("disk full");
    expect(busyStore.get().message).toBeNull();
  });

  test("accepts a promise as the task", async () => {
    await expect(runBusy("Working…", Promise.resolve("ok"))).resolves.toBe("ok");
    expect(busyStore.get().message).toBeNull();
  });

  test("input is blocked while busy, except while a question asked during the task is open", async () => {
    let finish: () => void = () => {};
    const task = runBusy("Saving…", () => new Promise<void>((r) => (finish = r)));
    expect(busyBlocksInput()).toBe(true);
    const answer = askChoice({ title: "Signed", message: "", choices: [{ id: "cancel", label: "Cancel" }], dismissId: "cancel" });
    expect(busyBlocksInput()).toBe(false);
    dismissChoice();
    await expect(answer).resolves.toBe("cancel");
    expect(busyBlocksInput()).toBe(true);
    finish();
    await task;
    expect(busyBlocksInput()).toBe(false);
  });

  test("overlapping tasks keep the overlay until the last one ends", async () => {
    let endOuter: () => void = () => {};
    let endInner: () => void = () => {};
    const outer = runBusy("Saving…", () => new Promise<void>((r) => (endOuter = r)));
    const inner = runBusy("Exporting…", () => new Promise<void>((r) => (endInner = r)));
    expect(busyStore.get().message).toBe("Exporting…");
    endInner();
    await inner;
    expect(busyStore.get().message).toBe("Saving…");
    endOuter();
    await outer;
    expect(busyStore.get().message).toBeNull();
  });
});
