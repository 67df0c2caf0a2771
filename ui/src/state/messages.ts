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

interface BusyEntry {
  readonly message: string;
}

/**
 * The toast, the choice dialog and the busy overlay of one window. The app creates one and hands it
 * to the areas that report to the user; its views read the same instance. The helpers are bound, so
 * they can be passed on as plain functions.
 */
export class Messages {
  readonly toast = new Store<ToastState>({ message: null, seq: 0 });
  readonly choice = new Store<ChoiceState>({ request: null });
  readonly busy = new Store<BusyState>({ message: null });
  private toastTimer: ReturnType<typeof setTimeout> | undefined;
  private busyEntries: readonly BusyEntry[] = [];

  /** Busy with no question open: the busy overlay is shown and takes no input. A question asked
   * while busy needs the screen and the keyboard until it is answered. */
  readonly busyBlocksInput = (): boolean => this.busy.get().message !== null && this.choice.get().request === null;

  readonly showToast = (text: string): void => {
    const seq = this.toast.get().seq + 1;
    this.toast.set({ message: text, seq });
    if (this.toastTimer !== undefined) clearTimeout(this.toastTimer);
    this.toastTimer = setTimeout(() => {
      this.toastTimer = undefined;
      if (this.toast.get().seq === seq) this.toast.set({ message: null });
    }, TOAST_DURATION_MS);
  };

  readonly dismissToast = (): void => {
    if (this.toastTimer !== undefined) clearTimeout(this.toastTimer);
    this.toastTimer = undefined;
    this.toast.set({ message: null });
  };

  /** Shows a modal question; resolves to the chosen id, or `dismissId` when dismissed or superseded. */
  readonly askChoice = (request: ChoiceRequest): Promise<string> => {
    const pending = this.choice.get().request;
    if (pending) this.answerChoice(pending, pending.dismissId);
    return new Promise<string>((resolve) => {
      this.choice.set({ request: { ...request, resolve } });
    });
  };

  /** Answers `request` when it is still the pending one; a stale answer is ignored. */
  readonly answerChoice = (request: PendingChoice, id: string): void => {
    if (this.choice.get().request !== request) return;
    this.choice.set({ request: null });
    request.resolve(id);
  };

  readonly dismissChoice = (): void => {
    const pending = this.choice.get().request;
    if (pending) this.answerChoice(pending, pending.dismissId);
  };

  /**
   * Runs `task` with the busy overlay shown. Overlapping calls keep the overlay up until the last
   * one ends, showing the message of the newest still running.
   */
  readonly runBusy = async <T>(message: string, task: Promise<T> | (() => Promise<T>)): Promise<T> => {
    const entry: BusyEntry = { message };
    this.busyEntries = [...this.busyEntries, entry];
    this.showLatestBusy();
    try {
      return await (typeof task === "function" ? task() : task);
    } finally {
      this.busyEntries = this.busyEntries.filter((e) => e !== entry);
      this.showLatestBusy();
    }
  };

  private showLatestBusy(): void {
    this.busy.set({ message: this.busyEntries.at(-1)?.message ?? null });
  }
}
