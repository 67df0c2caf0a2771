import { useEffect, useState } from "react";
import { recentRemove } from "../host/commands";
import type { RecentFile } from "../host/types";
import { useStore } from "../state/useStore";
import { CloseIcon } from "./icons";
import { Logo } from "./Logo";
import { folderOf, relativeTime } from "./relativeTime";
import { useShell } from "./ShellContext";

const EMPTY_STATE_RECENT = 8;

function useNow(intervalMs: number): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    const timer = setInterval(() => setNow(Date.now()), intervalMs);
    return () => clearInterval(timer);
  }, [intervalMs]);
  return now;
}

function RecentEntry({ file, now }: { file: RecentFile; now: number }) {
  const { shell } = useShell();
  const remove = () => {
    recentRemove(file.path).then(
      (list) => shell.tabs.setRecent(list),
      () => {},
    );
  };
  return (
    <li className="recent-entry">
      <button type="button" className="recent-open" title={file.path} onClick={() => void shell.tabs.openPath(file.path)}>
        <span className="recent-name">{file.name}</span>
        <span className="recent-folder">{folderOf(file.path)}</span>
        <span className="recent-time">{relativeTime(file.openedAt, now)}</span>
      </button>
      <button type="button" className="recent-remove" aria-label={`Remove ${file.name} from recent files`} onClick={remove}>
        <CloseIcon size={10} />
      </button>
    </li>
  );
}

export function EmptyState() {
  const { shell } = useShell();
  const { list } = useStore(shell.tabs.recentStore);
  const now = useNow(30_000);
  const recent = list.slice(0, EMPTY_STATE_RECENT);
  return (
    <div className="empty-state">
      <Logo size={72} />
      <h1>Open a PDF</h1>
      <p>
        Drop a file anywhere in this window, or press <kbd>Ctrl O</kbd>
      </p>
      <button type="button" className="button primary" onClick={() => shell.openFromUi()}>
        Open file…
      </button>
      {recent.length > 0 && (
        <section className="recent" aria-label="Recent">
          <h2>Recent</h2>
          <ul>
            {recent.map((file) => (
              <RecentEntry key={file.path} file={file} now={now} />
            ))}
          </ul>
        </section>
      )}
    </div>
  );
}
