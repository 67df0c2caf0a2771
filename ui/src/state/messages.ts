import { Store } from "./store";

export const TOAST_DURATION_MS = 5000;

export interface ToastState {
  readonly message: string | null;
  /** Raised by every new message, so a repeated text still counts as new. */
  readonly seq: number;
}

export interface Choice {
  readonly id: string;
  readonly label: string;
  readonly primary?: boolean;
}

export interface ChoiceRequest {
  readonly title: string;
  readonly message: string;
  readonly choices: readonly Choice[];
  readonly dismissId: string;
}

export interface PendingChoice extends ChoiceRequest {
  readonly resolve: (id: string) => void;
}

export interface ChoiceState {
  readonly request: PendingChoice | null;
}

export interface BusyState {
  readonly message: string | null;
}

export const toastStore = new Store<ToastState>({ message: null, seq: 0 });
export const choiceStore = new Store<ChoiceState>({ request: null });
export const busyStore = new Store<BusyState>({ message: null });

let toastTimer: ReturnType<typeof setTimeout> | undefined;

/** Busy with no question open: the busy overlay is shown and takes no input. A question asked while
 * busy needs the screen and the keyboard until it is answered. */
export function busyBlocksInput(): boolean {
  return busyStore.get().message !== null && choiceStore.get().request === null;
}

export function showToast(text: string): void {
  const seq = toastStore.get().seq + 1;
  toastStore.set({ message: text, seq });
  if (toastTimer !== undefined) clearTimeout(toastTimer);
  toastTimer = setTimeout(() => {
    toastTimer = undefined;
    if (toastStore.get().seq === seq) toastStore.set({ message: null });
  }, TOAST_DURATION_MS);
}

export function dismissToast(): void {
  if (toastTimer !== undefined) clearTimeout(toastTimer);
  toastTimer = undefined;
  toastStore.set({ message: null });
}

/** Shows a modal question; resolves to the chosen id, or `dismissId` when dismissed or superseded. */
export function askChoice(request: ChoiceRequest): Promise<string> {
  const pending = choiceStore.get().request;
  if (pending) answerChoice(pending, pending.dismissId);
  return new Promise<string>((resolve) => {
    choiceStore.set({ request: { ...request, resolve } });
  });
}

/** Answers `request` when it is still the pending one; a stale answer is ignored. */
export function answerChoice(request: PendingChoice, id: string): void {
  if (choiceStore.get().request !== request) return;
  choiceStore.set({ request: null });
  request.resolve(id);
}

export function dismissChoice(): void {
  const pending = choiceStore.get().request;
  if (pending) answerChoice(pending, pending.dismissId);
}

interface BusyEntry {
  readonly message: string;
}

let busyEntries: readonly BusyEntry[] = [];

function showLatestBusy(): void {
  busyStore.set({ message: busyEntries.at(-1)?.message ?? null });
}

/**
 * Runs `task` with the busy overlay shown. Overlapping calls keep the overlay up until the last one
 * ends, showing the message of the newest still running.
 */
export async function runBusy<T>(message: string, task: Promise<T> | (() => Promise<T>)): Promise<T> {
  const entry: BusyEntry = { message };
  busyEntries = [...busyEntries, entry];
  showLatestBusy();
  try {
    return await (typeof task === "function" ? task() : task);
  } finally {
    busyEntries = busyEntries.filter((e) => e !== entry);
    showLatestBusy();
  }
}
