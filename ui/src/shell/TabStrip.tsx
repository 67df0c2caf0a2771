import { AlertIcon, CloseIcon, DocumentIcon, LockIcon } from "./icons";
import type { DocumentSession } from "../session/documentSession";
import { useShell } from "./ShellContext";
import type { DocumentTab } from "./tabStore";
import { useTabs } from "./useTabs";

function StatusIcon({ tab }: { tab: DocumentTab<DocumentSession> }) {
  if (tab.status === "password") return <LockIcon />;
  if (tab.status === "error") return <AlertIcon />;
  return (
    <span className={tab.status === "loading" ? "pulse" : undefined}>
      <DocumentIcon />
    </span>
  );
}

function Tab({ tab, active }: { tab: DocumentTab<DocumentSession>; active: boolean }) {
  const { shell } = useShell();
  return (
    <div
      role="tab"
      aria-selected={active}
      className={`tab${active ? " active" : ""}`}
      title={tab.path ?? tab.title}
      data-tab-id={tab.id}
      onMouseDown={(event) => {
        if (event.button === 0) shell.tabs.activate(tab.id);
        if (event.button === 1) event.preventDefault();
      }}
      onAuxClick={(event) => {
        if (event.button === 1) void shell.tabs.close(tab.id);
      }}
    >
      <StatusIcon tab={tab} />
      <span className="tab-title">{tab.title}</span>
      {tab.dirty && (
        <span className="unsaved-dot" title="Unsaved changes" aria-label="Unsaved changes">
          ●
        </span>
      )}
      <button
        type="button"
        className="tab-close"
        aria-label={`Close ${tab.title}`}
        onMouseDown={(event) => event.stopPropagation()}
        onClick={() => void shell.tabs.close(tab.id)}
      >
        <CloseIcon size={8} />
      </button>
    </div>
  );
}

export function TabStrip() {
  const { tabs, active } = useTabs();
  if (tabs.length < 2) return null;
  return (
    <div className="tab-strip" role="tablist">
      {tabs.map((tab) => (
        <Tab key={tab.id} tab={tab} active={tab.id === active?.id} />
      ))}
    </div>
  );
}
