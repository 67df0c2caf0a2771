import { useStore } from "../state/useStore";
import type { ShellDocument } from "./shell";
import { useShell } from "./ShellContext";
import type { DocumentTab } from "./tabStore";

export function useTabs(): { tabs: readonly DocumentTab<ShellDocument>[]; active: DocumentTab<ShellDocument> | null } {
  const { shell } = useShell();
  const { tabs, activeId } = useStore(shell.tabs.state);
  return { tabs, active: tabs.find((t) => t.id === activeId) ?? null };
}

export function useActiveReady(): DocumentTab<ShellDocument> | null {
  const { active } = useTabs();
  return active?.status === "ready" ? active : null;
}
