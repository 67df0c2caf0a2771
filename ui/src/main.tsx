import "./host/polyfills";
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "./styles/base.css";
import "./styles/shell.css";
import "./styles/messages.css";
import "./markup/markup.css";
import { createMarkupToolStore } from "./markup/toolState";
import { App } from "./shell/App";
import { createAppShell, followMarkupBar, markupFeatures, sources } from "./shell/appShell";
import { DocumentView } from "./shell/DocumentView";
import { createSaveRoutine } from "./save";
import { configureTextAssets, fetchedTextAssets } from "./text";
import { appWriterDeps } from "./writer/appDeps";

// Fonts and the subsetting module are read from the UI's own assets, beside index.html.
configureTextAssets(fetchedTextAssets(document.baseURI));

// The markup tools' settings live for the whole run and are shared by all tabs.
const markupTools = createMarkupToolStore();
const shell = createAppShell({
  features: {
    ...markupFeatures(markupTools),
    saveRoutine: createSaveRoutine(appWriterDeps),
  },
});
followMarkupBar(markupTools, shell.features);
const root = document.getElementById("root");
if (!root) throw new Error("The page has no #root element.");

createRoot(root).render(
  <StrictMode>
    <App shell={shell} sources={sources} renderDocument={(tab, session) => <DocumentView tab={tab} session={session} tools={markupTools} />} />
  </StrictMode>,
);
