import { createContext, useContext, type ReactNode } from "react";
import type { Messages } from "../messages";

const MessagesContext = createContext<Messages | null>(null);

/** Gives the views below the window's message helpers. */
export function MessagesProvider({ messages, children }: { readonly messages: Messages; readonly children: ReactNode }) {
  return <MessagesContext.Provider value={messages}>{children}</MessagesContext.Provider>;
}

export function useMessages(): Messages {
  const messages = useContext(MessagesContext);
  if (!messages) throw new Error("useMessages() outside a MessagesProvider.");
  return messages;
}
