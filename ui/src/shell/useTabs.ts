import type { DocumentSession } from "../session/documentSession";
import { initialViewerState, type ViewerState } from "../session/viewerState";
import { useOptionalStore, useStore } from "../state/useStore";
import { useShell } from "./ShellContext";
import type { DocumentTab } from "./tabStore";

type Tab = DocumentTab<DocumentSession>;

export function useTabs(): { tabs: readonly Tab[]; active: Tab | null } {
  const { shell } = useShell();
  const { tabs, activeId } = useStore(shell.tabs.state);
  return { tabs, active: tabs.find((t) => t.id === activeId) ?? null };
}

export function useActiveReady(): Tab | null {
  const { active } = useTabs();
  return active?.status === "ready" && active.session ? active : null;
}

/** The active tab's session once its document is open. */
export function useActiveSession(): DocumentSession | null {
  return useActiveReady()?.session ?? null;
}

/** The active session's viewer state; the initial state while no document is shown. */
export function useActiveViewerState(): ViewerState {
  return useOptionalStore(useActiveSession()?.viewerState ?? null, initialViewerState);
}
