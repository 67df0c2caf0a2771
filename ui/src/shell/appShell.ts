// The shell wired to the real host commands, document engine and document model.
import { EditableDocument } from "../document/editableDocument";
import { createDocumentEngine } from "../engine/documentEngine";
import { browserFileSource } from "../engine/fileSource";
import { positionGet, positionSet, recentAdd, recentRemove } from "../host/commands";
import { askChoice } from "../state/messages";
import type { DropSources } from "./dropping";
import type { ShellFeatures } from "./features";
import { openHostFile } from "./filePicking";
import { Shell } from "./shell";

export const sources: DropSources = { hostSource: openHostFile, fileSource: browserFileSource };

/** Features are the other areas' contributions (saving, printing, markup tools, updates). */
export function createAppShell(features: ShellFeatures = {}): Shell {
  return new Shell(
    {
      hostSource: openHostFile,
      fileSource: browserFileSource,
      createEngine: createDocumentEngine,
      createDocument: (engine, source, password) =>
        new EditableDocument(
          { engine, source, ...(password === undefined ? {} : { password }) },
          { createEngine: createDocumentEngine },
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
