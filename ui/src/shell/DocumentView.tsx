// A ready tab's document area: the sidebar beside the page view and the search bar, all shown
// through the tab's session.
import { useMemo } from "react";
import type { DocumentSession } from "../session/documentSession";
import { SearchBar } from "../search/SearchBar";
import { Sidebar } from "../sidebar/Sidebar";
import { PageView } from "../viewer/PageView";
import * as act from "./actions";
import { useShell } from "./ShellContext";
import type { DocumentTab } from "./tabStore";

export function DocumentView({ tab, session }: { tab: DocumentTab<DocumentSession>; session: DocumentSession }) {
  const { shell } = useShell();
  const operations = useMemo(() => act.sessionPageCommands(shell, session), [shell, session]);
  return (
    <div className="document-view">
      <Sidebar
        session={session}
        operations={operations}
        settings={shell.sidebar}
        onExport={() => void act.saveActive(shell, "export")}
      />
      <div className="document-column">
        {/* The markup toolbar goes above the page view once the markup tools exist. */}
        <PageView
          session={session}
          initialPosition={tab.initial ?? null}
          onPosition={(position) => shell.tabs.reportView(tab.id, position)}
        />
        <SearchBar session={session} />
      </div>
    </div>
  );
}
