// A ready tab's document area: the sidebar beside the markup bar, the page view and the search bar.
import { useEffect, useMemo } from "react";
import type { EditableDocument } from "../document";
import * as pageOperations from "../document/pageOperations";
import { MarkupBar } from "../markup/MarkupBar";
import type { MarkupToolStore } from "../markup/toolState";
import { markupCommands, useMarkupView } from "../markup/workspace";
import { SearchBar } from "../search/SearchBar";
import { Sidebar } from "../sidebar/Sidebar";
import { useStore } from "../state/useStore";
import { darkPagesStore } from "../viewer/darkPages";
import { PageView } from "../viewer/PageView";
import * as act from "./actions";
import { registerShellHooks } from "./hooks";
import { useShell } from "./ShellContext";
import { hideMarkupStore } from "./shellState";
import type { DocumentTab } from "./tabStore";
import type { ShellDocument } from "./shell";

export interface DocumentViewProps {
  readonly tab: DocumentTab<ShellDocument>;
  readonly doc: EditableDocument;
  /** The markup tools' settings, shared by every tab. */
  readonly tools: MarkupToolStore;
}

function showMarkup(): void {
  hideMarkupStore.set({ hidden: false });
}

export function DocumentView({ tab, doc, tools }: DocumentViewProps) {
  const { shell } = useShell();
  const { on: darkPages } = useStore(darkPagesStore);
  const { hidden } = useStore(hideMarkupStore);
  const { open: markupOpen } = useStore(tools);
  const commands = useMemo(() => markupCommands(doc, tools, showMarkup), [doc, tools]);
  const markup = useMarkupView(doc, tools, hidden);

  useEffect(() => {
    registerShellHooks({
      deleteSelectedMarkup: commands.deleteSelected,
      markupEscape: commands.escape,
      moveSelectedMarkup: commands.nudge,
      toggleMarkupToolbar: commands.toggleBar,
    });
    return () =>
      registerShellHooks({
        deleteSelectedMarkup: undefined,
        markupEscape: undefined,
        moveSelectedMarkup: undefined,
        toggleMarkupToolbar: undefined,
      });
  }, [commands]);
  useEffect(() => registerShellHooks({ markupToolbarOpen: markupOpen }), [markupOpen]);

  return (
    <div className="document-view">
      <Sidebar doc={doc} operations={pageOperations} markupHidden={hidden} onExport={() => void act.saveActive(shell, "export")} />
      <div className="document-column">
        {markupOpen && <MarkupBar doc={doc} tools={tools} chooseTool={commands.chooseTool} />}
        <PageView
          document={doc}
          initialPosition={tab.initial ?? null}
          darkPages={darkPages}
          onPosition={(position) => shell.tabs.reportView(tab.id, position)}
          hiddenAnnotations={markup.hiddenAnnotations}
          renderPageLayers={markup.renderPageLayers}
        />
        <SearchBar document={doc} />
      </div>
    </div>
  );
}
