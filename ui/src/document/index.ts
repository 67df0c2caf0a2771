// The document model: the edited page list over one or more source engines, and its thumbnails.
export {
  EditableDocument,
  type EditableDocumentOptions,
  type MarkupSelectionState,
  type RenderRefOptions,
  type Source,
} from "./editableDocument";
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
export type { MarkupPainter } from "./markupPainter";
export { createMatcher, matchText } from "./matcher";
export * from "./messages";
export { remapOutline } from "./outline";
export { searchPages, type SearchMatch, type SearchOptions } from "./search";
export {
  deletePages,
  editGuard,
  insertBlankPage,
  insertionPoint,
  insertPagesFromFiles,
  movePages,
  rotatePages,
  targetEntries,
  type EditOutcome,
  type InsertAt,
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
