import "./host/polyfills";
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "./styles/base.css";
import "./styles/shell.css";
import "./styles/messages.css";
import { App } from "./shell/App";
import { createAppShell, sources } from "./shell/appShell";
import { DocumentView } from "./shell/DocumentView";
import { runCloseGuard } from "./shell/startup";
import { Tooltip } from "radix-ui";
import { createHostUpdater } from "./update/hostUpdater";
import { registerUpdates } from "./update/registerUpdates";
import { UpdateBanner } from "./update/UpdateBanner";

const shell = createAppShell();
const updater = createHostUpdater();
// Installing restarts the program: every tab with unsaved changes is asked about first.
updater.setInstallGuard(() => runCloseGuard(shell));
registerUpdates(updater, (features) => shell.features.set(features));
const root = document.getElementById("root");
if (!root) throw new Error("The page has no #root element.");

createRoot(root).render(
  <StrictMode>
    <App shell={shell} sources={sources} renderDocument={(tab, session) => <DocumentView tab={tab} session={session} />} />
    <Tooltip.Provider delayDuration={500} skipDelayDuration={200}>
      <UpdateBanner updater={updater} />
    </Tooltip.Provider>
  </StrictMode>,
);
