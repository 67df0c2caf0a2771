import { Store } from "../state/store";

export interface ChromeState {
  /** The operating system named by `platform_info`. */
  readonly os: string;
  readonly backdrop: boolean;
  /** Draw our own minimise, maximise and close buttons. */
  readonly captionButtons: boolean;
  readonly maximized: boolean;
}

export interface ShellUiState {
  readonly aboutOpen: boolean;
  readonly moreOpen: boolean;
  readonly dropOverlay: boolean;
}

/** The window chrome as the host describes it; one per shell. */
export function createChromeStore(): Store<ChromeState> {
  return new Store<ChromeState>({ os: "", backdrop: false, captionButtons: false, maximized: false });
}

/** Which of the shell's own overlays are open; one per shell. */
export function createShellUiStore(): Store<ShellUiState> {
  return new Store<ShellUiState>({ aboutOpen: false, moreOpen: false, dropOverlay: false });
}
