// The main area for a tab that is not ready: loading, password and error.
import { useEffect, useRef, useState } from "react";
import type { DocumentSession } from "../session/documentSession";
import { useShell } from "./ShellContext";
import type { DocumentTab } from "./tabStore";

const SPINNER_DELAY_MS = 250;

export function LoadingPage() {
  const [spinner, setSpinner] = useState(false);
  useEffect(() => {
    const timer = setTimeout(() => setSpinner(true), SPINNER_DELAY_MS);
    return () => clearTimeout(timer);
  }, []);
  return <div className="loading-page">{spinner && <div className="spinner" role="progressbar" aria-label="Loading" />}</div>;
}

export function PasswordCard({ tab, checking = false }: { tab: DocumentTab<DocumentSession>; checking?: boolean }) {
  const { shell } = useShell();
  const [password, setPassword] = useState("");
  const field = useRef<HTMLInputElement>(null);

  useEffect(() => {
    if (checking) return;
    field.current?.focus();
    if (tab.passwordIncorrect) field.current?.select();
  }, [tab, checking]);

  return (
    <form
      className="card password-card"
      onSubmit={(event) => {
        event.preventDefault();
        if (password !== "" && !checking) void shell.tabs.retry(tab.id, password);
      }}
    >
      <h2>Password required</h2>
      <p>
        <strong>{tab.title}</strong> is protected. Enter its password to open it.
      </p>
      <input
        ref={field}
        type="password"
        className="text-field"
        placeholder="Password"
        autoComplete="off"
        aria-label="Password"
        value={password}
        onChange={(event) => setPassword(event.target.value)}
      />
      <p className="card-error" aria-live="polite">
        {tab.passwordIncorrect && !checking ? "Incorrect password. Try again." : "\u00A0"}
      </p>
      <div className="card-buttons">
        <button type="button" className="button" onClick={() => void shell.tabs.close(tab.id)}>
          Cancel
        </button>
        <button type="submit" className="button primary" disabled={password === "" || checking}>
          Open
        </button>
      </div>
    </form>
  );
}

export function ErrorCard({ tab }: { tab: DocumentTab<DocumentSession> }) {
  const { shell } = useShell();
  return (
    <div className="card error-card" role="alert">
      <h2>Couldn’t open {tab.title}</h2>
      <p className="card-message">{tab.error || "Unknown error."}</p>
      <div className="card-buttons">
        <button type="button" className="button" onClick={() => void shell.tabs.close(tab.id)}>
          Close tab
        </button>
        <button type="button" className="button primary" onClick={() => void shell.tabs.retry(tab.id)}>
          Try again
        </button>
      </div>
    </div>
  );
}
