import "./host/polyfills";
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "./styles/base.css";
import "./styles/shell.css";
import "./styles/messages.css";
import "./markup/markup.css";
import { createMarkupToolStore } from "./markup/toolState";
import { App } from "./shell/App";
import { asDocument, createAppShell, sources } from "./shell/appShell";
import { DocumentView } from "./shell/DocumentView";

const shell = createAppShell();
// The markup tools' settings live for the whole run and are shared by all tabs.
const markupTools = createMarkupToolStore();
const root = document.getElementById("root");
if (!root) throw new Error("The page has no #root element.");

createRoot(root).render(
  <StrictMode>
    <App shell={shell} sources={sources} renderDocument={(tab) => tab.doc && <DocumentView tab={tab} doc={asDocument(tab.doc)} tools={markupTools} />} />
  </StrictMode>,
);
