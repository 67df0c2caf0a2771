// The shell wired to the real host commands, document engine and document model.
import { EditableDocument } from "../document/editableDocument";
import type { MarkupPainter } from "../document/markupPainter";
import { browserFileSource } from "../engine/fileSource";
import { createCanvasPainter } from "../markup/canvasPainter";
import { shapedTextDrawing } from "../text/shapedTextDrawing";
import { toggledBar, type MarkupToolStore } from "../markup/toolState";
import { markupCommands } from "../markup/workspace";
import type { PrintFlow } from "../print";
import type { DocumentSession } from "../session/documentSession";
import type { Store } from "../state/store";
import { positionGet, positionSet, recentAdd, recentRemove } from "../host/commands";
import { Messages } from "../state/messages";
import type { DropSources } from "./dropping";
import type { ShellFeatures } from "./features";
import { loadAfterFirstFrame } from "./engineLoading";
import { openHostFile } from "./filePicking";
import { Shell } from "./shell";

export const sources: DropSources = { hostSource: openHostFile, fileSource: browserFileSource };

/** What the other areas contribute when the app assembles its shell. */
export interface AppParts {
  /** Saving, printing, markup tools, updates. */
  readonly features?: ShellFeatures;
  /** Draws markup items over page pictures (pages, thumbnails) of every document. */
  readonly paintMarkup?: MarkupPainter;
  /** The window's message helpers; the shell makes its own without them. */
  readonly messages?: Messages;
}

export function createAppShell({ features = {}, paintMarkup, messages = new Messages() }: AppParts = {}): Shell {
  const engineCode = loadAfterFirstFrame(() => import("../engine/documentEngine"));
  const createEngine = async () => (await engineCode()).createDocumentEngine();
  return new Shell(
    {
      // A tab reads its file at once: the file's handle is asked for beside its description.
      hostSource: (path) => openHostFile(path, { handleAtOnce: true }),
      fileSource: browserFileSource,
      createEngine,
      createDocument: (engine, source, password) =>
        new EditableDocument(
          { engine, source, ...(password === undefined ? {} : { password }) },
          { createEngine, paintMarkup: paintMarkup ?? createCanvasPainter(shapedTextDrawing) },
        ),
      positionGet,
      positionSet,
      recentAdd,
      recentRemove,
      askChoice: messages.askChoice,
    },
    { features, messages },
  );
}

/** The markup tools as shell features: keys and the title bar's button act on the active session. */
export function markupFeatures(tools: MarkupToolStore, messages: Messages): ShellFeatures {
  const commands = (session: DocumentSession) =>
    markupCommands(session.document, tools, session.hideMarkup, messages.showToast);
  return {
    deleteSelectedMarkup: (session) => commands(session).deleteSelected(),
    markupEscape: (session) => commands(session).escape(),
    moveSelectedMarkup: (session, dx, dy) => commands(session).nudge(dx, dy),
    toggleMarkupToolbar: () => tools.set(toggledBar(tools.get())),
    markupToolbarOpen: tools.get().open,
  };
}

/** Keeps the title bar's markup button pressed while the bar is open. */
export function followMarkupBar(tools: MarkupToolStore, features: Store<ShellFeatures>): () => void {
  return tools.subscribe(({ open }) => features.set({ markupToolbarOpen: open }));
}

/** The shell's "Print…" item and Ctrl P, for the active tab's session, and the "Print margins" setting. */
export function printFeatures(flow: PrintFlow): ShellFeatures {
  return {
    print: (session: DocumentSession) => void flow.print(session.document, session.viewerState.get().page),
    printSettings: flow.settings,
  };
}
