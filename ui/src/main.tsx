import "./host/polyfills";
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { Tooltip } from "radix-ui";
import "./styles/base.css";
import "./styles/shell.css";
import "./styles/messages.css";
import "./markup/markup.css";
import "./print/print.css";
import { createMarkupToolStore } from "./markup/toolState";
import { createPrintFlow, PrintProgressDialog } from "./print";
import type { SaveRoutine } from "./save/saveRoutine";
import { App } from "./shell/App";
import { createAppShell, followMarkupBar, markupFeatures, printFeatures, sources } from "./shell/appShell";
import { DocumentView } from "./shell/DocumentView";
import { receiveLaunchFiles, runCloseGuard } from "./shell/startup";
import { startEngineWorkerEarly } from "./engine/workerStart";
import { configureTextAssets, fetchedTextAssets } from "./text";
import { Messages } from "./state/messages";
import { createHostUpdater, openFilePaths } from "./update/hostUpdater";
import { registerUpdates } from "./update/registerUpdates";
import { UpdateBanner } from "./update/UpdateBanner";
import { appWriterDeps } from "./writer/appDeps";
import { logLaunchMarks, markOnce, markPageLoad } from "./state/launchMarks";

markOnce("script-start");
markPageLoad();
logLaunchMarks();

// Fonts and the subsetting module are read from the UI's own assets, beside index.html.
configureTextAssets(fetchedTextAssets(document.baseURI));

// The writer and its PDF library load on the first save, after the window is drawn.
const lazySaveRoutine: SaveRoutine = async (...args) =>
  (await import("./save/saveRoutine")).createSaveRoutine(appWriterDeps)(...args);

// The window's toast, questions and busy overlay, for every area that reports to the user.
const messages = new Messages();
// The markup tools' settings live for the whole run and are shared by all tabs.
const markupTools = createMarkupToolStore();
const printFlow = createPrintFlow(appWriterDeps, messages.showToast);
const shell = createAppShell({
  messages,
  features: {
    ...markupFeatures(markupTools, messages),
    ...printFeatures(printFlow),
    saveRoutine: lazySaveRoutine,
  },
});
followMarkupBar(markupTools, shell.features);
// Files named at launch start opening now, and the engine's worker and code start loading, while
// the first screen renders: the opening waits for the code, which no first screen needs.
receiveLaunchFiles(shell, () => {
  startEngineWorkerEarly();
  void import("./engine/documentEngine");
});
const updater = createHostUpdater(() => openFilePaths(shell.tabs.tabs), messages.showToast);
// Installing restarts the program: every tab with unsaved changes is asked about first.
updater.setInstallGuard(() => runCloseGuard(shell));
registerUpdates(updater, (features) => shell.features.set(features));
const root = document.getElementById("root");
if (!root) throw new Error("The page has no #root element.");

markOnce("render-start");
createRoot(root).render(
  <StrictMode>
    <App shell={shell} sources={sources} renderDocument={(tab, session) => <DocumentView tab={tab} session={session} tools={markupTools} />} />
    <PrintProgressDialog flow={printFlow} />
    <Tooltip.Provider delayDuration={500} skipDelayDuration={200}>
      <UpdateBanner updater={updater} />
    </Tooltip.Provider>
  </StrictMode>,
);
