// A ready tab's document area: the sidebar beside the page view and the search bar.
import type { EditableDocument } from "../document";
import * as pageOperations from "../document/pageOperations";
import { SearchBar } from "../search/SearchBar";
import { Sidebar } from "../sidebar/Sidebar";
import { useStore } from "../state/useStore";
import { darkPagesStore } from "../viewer/darkPages";
import { PageView } from "../viewer/PageView";
import * as act from "./actions";
import { useShell } from "./ShellContext";
import { hideMarkupStore } from "./shellState";
import type { DocumentTab } from "./tabStore";
import type { ShellDocument } from "./shell";

export function DocumentView({ tab, doc }: { tab: DocumentTab<ShellDocument>; doc: EditableDocument }) {
  const { shell } = useShell();
  const { on: darkPages } = useStore(darkPagesStore);
  const { hidden } = useStore(hideMarkupStore);
  return (
    <div className="document-view">
      <Sidebar doc={doc} operations={pageOperations} markupHidden={hidden} onExport={() => void act.saveActive(shell, "export")} />
      <div className="document-column">
        {/* The markup toolbar goes above the page view once the markup tools exist. */}
        <PageView
          document={doc}
          initialPosition={tab.initial ?? null}
          darkPages={darkPages}
          onPosition={(position) => shell.tabs.reportView(tab.id, position)}
        />
        <SearchBar document={doc} />
      </div>
    </div>
  );
}
