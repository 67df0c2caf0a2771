// A ready tab's document area: the sidebar beside the markup bar, the page view and the search bar,
// all shown through the tab's session.
import { useMemo, useState } from "react";
import { MarkupBar } from "../markup/MarkupBar";
import type { MarkupToolStore } from "../markup/toolState";
import { markupCommands, useMarkupView } from "../markup/workspace";
import type { DocumentSession } from "../session/documentSession";
import { SearchBar } from "../search/SearchBar";
import { SignaturesDialog } from "../signatures/SignaturesDialog";
import { shapedTextDrawing } from "../text/shapedTextDrawing";
import { Sidebar } from "../sidebar/Sidebar";
import { useStore } from "../state/useStore";
import { PageView } from "../viewer/PageView";
import * as act from "./actions";
import { useShell } from "./ShellContext";
import type { DocumentTab } from "./tabStore";

export interface DocumentViewProps {
  readonly tab: DocumentTab<DocumentSession>;
  readonly session: DocumentSession;
  /** The markup tools' settings, shared by every tab. */
  readonly tools: MarkupToolStore;
}

export function DocumentView({ tab, session, tools }: DocumentViewProps) {
  const { shell } = useShell();
  const operations = useMemo(() => act.sessionPageCommands(shell, session), [shell, session]);
  const { open: markupOpen } = useStore(tools);
  const { hidden } = useStore(session.hideMarkup);
  const commands = useMemo(() => markupCommands(session.document, tools, session.hideMarkup, shell.messages.showToast), [session, tools, shell]);
  const markup = useMarkupView(session.document, tools, hidden, shapedTextDrawing);
  const [signaturesOpen, setSignaturesOpen] = useState(false);
  return (
    <div className="document-view">
      <Sidebar
        session={session}
        operations={operations}
        settings={shell.sidebar}
        onExport={() => void act.saveActive(shell, "export")}
      />
      <div className="document-column">
        {markupOpen && (
          <MarkupBar
            doc={session.document}
            tools={tools}
            chooseTool={commands.chooseTool}
            openSignatures={() => setSignaturesOpen(true)}
          />
        )}
        <SignaturesDialog
          open={signaturesOpen}
          onOpenChange={setSignaturesOpen}
          onChoose={(art) => {
            // The Signature tool places it where the page is pressed next.
            tools.set({ signatureArt: art });
            commands.chooseTool("signature");
          }}
        />
        <PageView
          session={session}
          initialPosition={tab.initial ?? null}
          onPosition={(position) => shell.tabs.reportView(tab.id, position)}
          hiddenAnnotations={markup.hiddenAnnotations}
          renderPageLayers={markup.renderPageLayers}
        />
        <SearchBar session={session} />
      </div>
    </div>
  );
}
