// A ready tab's document area: the sidebar beside the page view and the search bar, all shown
// through the tab's session.
import { useMemo, type ReactNode } from "react";
import type { DocumentSession } from "../session/documentSession";
import { SearchBar } from "../search/SearchBar";
import { Sidebar } from "../sidebar/Sidebar";
import { PageView, type PageLayerContext } from "../viewer/PageView";
import * as act from "./actions";
import { useShell } from "./ShellContext";
import type { DocumentTab } from "./tabStore";

export interface DocumentViewProps {
  readonly tab: DocumentTab<DocumentSession>;
  readonly session: DocumentSession;
  /** Drawn above the page view (the markup toolbar). */
  readonly aboveView?: ReactNode;
  /** Layers over each page's text (the markup layer and its editors). */
  readonly renderPageLayers?: (page: PageLayerContext) => ReactNode;
  /** Per page entry id: file annotations the page pictures leave out (the markup layer draws them). */
  readonly hiddenAnnotations?: ReadonlyMap<string, ReadonlySet<string>>;
}

export function DocumentView({ tab, session, aboveView, renderPageLayers, hiddenAnnotations }: DocumentViewProps) {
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
        {aboveView}
        <PageView
          session={session}
          initialPosition={tab.initial ?? null}
          onPosition={(position) => shell.tabs.reportView(tab.id, position)}
          {...(renderPageLayers ? { renderPageLayers } : {})}
          {...(hiddenAnnotations ? { hiddenAnnotations } : {})}
        />
        <SearchBar session={session} />
      </div>
    </div>
  );
}
