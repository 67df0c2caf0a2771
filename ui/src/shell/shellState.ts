import { Store } from "../state/store";

export interface ChromeState {
  /** The operating system named by `platform_info`. */
  readonly os: string;
  readonly backdrop: boolean;
  /** Draw our own minimise, maximise and close buttons. */
  readonly captionButtons: boolean;
  readonly maximized: boolean;
}

export const chromeStore = new Store<ChromeState>({ os: "", backdrop: false, captionButtons: false, maximized: false });

export interface ShellUiState {
  readonly aboutOpen: boolean;
  readonly moreOpen: boolean;
  readonly dropOverlay: boolean;
}

export const shellUiStore = new Store<ShellUiState>({ aboutOpen: false, moreOpen: false, dropOverlay: false });
