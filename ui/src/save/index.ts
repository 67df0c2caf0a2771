// Saving documents: Save, Save As and Export.
export { copyName, exportName, saveNames, type SaveNames } from "./names";
export { pagesToExport, saveDocument } from "./saveDocument";
export { createSaveRoutine } from "./saveRoutine";
export type { SaveDeps, SaveMode, SaveResult, SignedAnswer } from "./types";
