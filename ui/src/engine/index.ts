// The document engine: one DocumentEngine per opened PDF file, over a FileSource.
export type {
  DocumentInfo,
  EngineApi,
  EngineFactory,
  FileSource,
  OpenOptions,
  OutlineNode,
  PageGeometry,
  PageSize,
  PageText,
  RenderOptions,
  RenderTask,
  TextBaseline,
  TextLayerTask,
  TextRun,
} from "./types";
export {
  InvalidDocumentError,
  NO_DOCUMENT,
  PasswordRequiredError,
  RenderCancelledError,
} from "./errors";
export {
  DocumentEngine,
  MAX_BITMAP_PIXELS,
  TEXT_CACHE_PAGES,
  DRAWN_PAGES_KEPT,
  createDocumentEngine,
  type DocumentEngineOptions,
  type EnginePage,
  type PageTextContent,
} from "./documentEngine";
export type { RunElement } from "./textLayer";
export { TextStore } from "./textStore";
export {
  browserFileSource,
  contentKey,
  hostFileSource,
  memoryFileSource,
  type HostFileDescription,
  type HostFiles,
} from "./fileSource";
