import { useRef } from "react";
import { SessionProvider } from "../session/SessionContext";
import { EmptyState } from "./EmptyState";
import { useShell } from "./ShellContext";
import { ErrorCard, LoadingPage, PasswordCard } from "./TabCards";
import { useTabs } from "./useTabs";

export function MainArea() {
  const { renderDocument } = useShell();
  const { active } = useTabs();
  // While a submitted password is checked, the card stays up so its text is there to select when
  // the password is rejected.
  const checkingPassword = useRef<string | null>(null);
  if (active?.status === "password") checkingPassword.current = active.id;
  else if (active?.status !== "loading" || checkingPassword.current !== active.id) checkingPassword.current = null;

  let content;
  if (!active) content = <EmptyState />;
  else if (active.status === "password" || checkingPassword.current === active.id)
    content = <PasswordCard key={active.id} tab={active} checking={active.status === "loading"} />;
  else if (active.status === "loading") content = <LoadingPage key={active.id} />;
  else if (active.status === "error") content = <ErrorCard key={active.id} tab={active} />;
  else if (active.session)
    content = (
      <div className="document-area" key={`${active.id}:${active.docVersion}`}>
        <SessionProvider value={active.session}>{renderDocument(active, active.session)}</SessionProvider>
      </div>
    );
  return <main className="main-area">{content}</main>;
}
