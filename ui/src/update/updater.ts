// The UI side of updates: UpdateState, the check (quiet at start-up, or asked for from the menu)
// and the install step guarded by the open documents' save questions. Host calls, toasts and the
// guard are injected so the flows run without a window.
import type { UpdateCheckAnswer as CheckAnswer } from "../host/commands";
import { Store } from "../state/store";

export type { CheckAnswer };

export interface UpdateState {
  /** Version text of a downloaded update, or null. */
  readonly ready: string | null;
  readonly bannerHidden: boolean;
  readonly checking: boolean;
}

/** Resolves true to go ahead with installing. */
export type InstallGuard = () => Promise<boolean>;

export interface UpdaterDeps {
  readonly checkCommand: () => Promise<CheckAnswer>;
  readonly installCommand: () => Promise<unknown>;
  readonly toast: (text: string) => void;
}

export const CHECKING_TEXT = "Checking for updates…";
export const UP_TO_DATE_TEXT = "Korvia Viewer is up to date.";
export const NOT_AVAILABLE_TEXT = "Updates are not available in this build.";

function messageOf(err: unknown): string {
  return err instanceof Error ? err.message : String(err);
}

export class Updater {
  readonly state = new Store<UpdateState>({ ready: null, bannerHidden: false, checking: false });
  private guard: InstallGuard = () => Promise.resolve(true);

  constructor(private readonly deps: UpdaterDeps) {}

  setInstallGuard(guard: InstallGuard): void {
    this.guard = guard;
  }

  async check(quiet: boolean): Promise<void> {
    if (this.state.get().checking) return;
    this.state.set({ checking: true });
    if (!quiet) this.deps.toast(CHECKING_TEXT);
    try {
      const answer = await this.deps.checkCommand();
      if (answer.status === "ready") {
        this.state.set({ ready: answer.version, bannerHidden: false });
      } else if (!quiet) {
        this.deps.toast(answer.status === "upToDate" ? UP_TO_DATE_TEXT : NOT_AVAILABLE_TEXT);
      }
    } catch (err) {
      if (!quiet) this.deps.toast(`Couldn't check for updates: ${messageOf(err)}`);
    } finally {
      this.state.set({ checking: false });
    }
  }

  async install(): Promise<void> {
    if (!(await this.guard())) return;
    try {
      await this.deps.installCommand();
    } catch (err) {
      this.deps.toast(`Couldn't install the update: ${messageOf(err)}`);
    }
  }

  hideBanner(): void {
    this.state.set({ bannerHidden: true });
  }
}

export interface UpdateMenuItem {
  readonly label: string;
  readonly disabled: boolean;
  readonly install: boolean;
}

/** The "More" menu's update item for a state. */
export function updateMenuItem(state: UpdateState): UpdateMenuItem {
  if (state.ready !== null) return { label: "Restart to install update", disabled: false, install: true };
  return { label: "Check for updates", disabled: state.checking, install: false };
}

export function bannerVisible(state: UpdateState): boolean {
  return state.ready !== null && !state.bannerHidden;
}
