// How views find their session: the shell provides the active tab's session around the title bar
// and the document area; a view calls useSession() (or useOptionalSession() where it also shows
// without a document).
import { createContext, useContext } from "react";
import type { DocumentSession } from "./documentSession";

const SessionContext = createContext<DocumentSession | null>(null);

export const SessionProvider = SessionContext.Provider;

export function useOptionalSession(): DocumentSession | null {
  return useContext(SessionContext);
}

export function useSession(): DocumentSession {
  const session = useContext(SessionContext);
  if (!session) throw new Error("No document session is provided here.");
  return session;
}
