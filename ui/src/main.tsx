import "./host/polyfills";
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "./styles/base.css";
import "./styles/shell.css";
import "./styles/messages.css";
import { App } from "./shell/App";
import { createAppShell, sources } from "./shell/appShell";
import { DocumentView } from "./shell/DocumentView";

const shell = createAppShell();
const root = document.getElementById("root");
if (!root) throw new Error("The page has no #root element.");

createRoot(root).render(
  <StrictMode>
    <App shell={shell} sources={sources} renderDocument={(tab, session) => <DocumentView tab={tab} session={session} />} />
  </StrictMode>,
);
