// The recent-files list as the shell shows it, kept in step with the host's answers.
import type { RecentFile } from "../host/types";
import { Store } from "../state/store";

export interface RecentFilesDeps {
  recentAdd(path: string, name: string): Promise<RecentFile[]>;
  recentRemove(path: string): Promise<RecentFile[]>;
}

export class RecentFiles {
  readonly store = new Store<{ readonly list: readonly RecentFile[] }>({ list: [] });

  constructor(private readonly deps: RecentFilesDeps) {}

  get list(): readonly RecentFile[] {
    return this.store.get().list;
  }

  set(list: readonly RecentFile[]): void {
    this.store.set({ list });
  }

  /** Puts a file first; a failing host leaves the shown list as it was. */
  add(path: string, name: string): void {
    this.deps.recentAdd(path, name).then(
      (list) => this.set(list),
      () => {},
    );
  }

  remove(path: string): void {
    this.deps.recentRemove(path).then(
      (list) => this.set(list),
      () => {},
    );
  }
}
