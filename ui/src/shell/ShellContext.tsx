import { createContext, useContext, type ReactNode } from "react";
import type { DocumentSession } from "../session/documentSession";
import type { Shell } from "./shell";
import type { DocumentTab } from "./tabStore";

export interface ShellContextValue {
  readonly shell: Shell;
  /** Draws a ready tab's document area (sidebar, page view, search bar) for its session. */
  readonly renderDocument: (tab: DocumentTab<DocumentSession>, session: DocumentSession) => ReactNode;
}

const ShellContext = createContext<ShellContextValue | null>(null);

export const ShellProvider = ShellContext.Provider;

export function useShell(): ShellContextValue {
  const value = useContext(ShellContext);
  if (!value) throw new Error("The shell is not mounted.");
  return value;
}
