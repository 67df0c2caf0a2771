// The document model: the edited page list over one or more source engines, and its thumbnails.
export {
  EditableDocument,
  type EditableDocumentOptions,
  type MarkupSelectionState,
  type RenderRefOptions,
  type Source,
} from "./editableDocument";
export type { EngineApi, EngineFactory } from "./engineApi";
export {
  applyEdit,
  canRedo,
  canUndo,
  createHistory,
  HISTORY_LIMIT,
  isDirty,
  redoHistory,
  undoHistory,
  type EditHistory,
} from "./history";
export { hasMarkup, keyOf, LookKeys } from "./keys";
export { registerMarkupPainter, type MarkupPainter } from "./markupPainter";
export * from "./messages";
export { remapOutline } from "./outline";
export {
  deletePages,
  insertBlankPage,
  insertionPoint,
  insertPagesFromFiles,
  movePages,
  passEditGuard,
  pickFilesAndInsert,
  rotatePages,
  targetEntries,
} from "./pageOperations";
export { deleteEntries, insertEntries, moveEntries, rotateEntries, updateEntry } from "./pageList";
export {
  blankEntry,
  MAIN_SOURCE,
  nextPageId,
  normaliseRotation,
  sourceEntries,
  type BlankPageRef,
  type PageList,
  type PageRef,
  type SourcePageRef,
} from "./pageRef";
export {
  EMPTY_PAGE_SELECTION,
  prunePageSelection,
  resolveMarkupSelection,
  type MarkupSelection,
  type MarkupSelectionValue,
  type PageSelection,
  type ResolvedMarkup,
} from "./selection";
export {
  ThumbnailCache,
  ThumbnailCancelledError,
  type ThumbnailPlatform,
  type ThumbnailRender,
  type ThumbnailRenderer,
  type ThumbnailRequest,
} from "./thumbnailCache";
export { pageViewTransform, scaleMatrix, viewRotationOf } from "./viewTransform";
