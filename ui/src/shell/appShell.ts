// The shell wired to the real host commands, document engine and document model.
import { EditableDocument } from "../document/editableDocument";
import type { MarkupPainter } from "../document/markupPainter";
import { createDocumentEngine } from "../engine/documentEngine";
import { browserFileSource } from "../engine/fileSource";
import { positionGet, positionSet, recentAdd, recentRemove } from "../host/commands";
import { askChoice } from "../state/messages";
import type { DropSources } from "./dropping";
import type { ShellFeatures } from "./features";
import { openHostFile } from "./filePicking";
import { Shell } from "./shell";

export const sources: DropSources = { hostSource: openHostFile, fileSource: browserFileSource };

/** What the other areas contribute when the app assembles its shell. */
export interface AppParts {
  /** Saving, printing, markup tools, updates. */
  readonly features?: ShellFeatures;
  /** Draws markup items over page pictures (pages, thumbnails) of every document. */
  readonly paintMarkup?: MarkupPainter;
}

export function createAppShell({ features = {}, paintMarkup }: AppParts = {}): Shell {
  return new Shell(
    {
      hostSource: openHostFile,
      fileSource: browserFileSource,
      createEngine: createDocumentEngine,
      createDocument: (engine, source, password) =>
        new EditableDocument(
          { engine, source, ...(password === undefined ? {} : { password }) },
          { createEngine: createDocumentEngine, ...(paintMarkup ? { paintMarkup } : {}) },
        ),
      positionGet,
      positionSet,
      recentAdd,
      recentRemove,
      askChoice,
    },
    { features },
  );
}
