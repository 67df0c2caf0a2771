// What the document needs of a DocumentEngine. The engine class satisfies this structurally; the
// document depends only on these operations, so it can wrap any open engine instance.
import type {
  DocumentInfo,
  FileSource,
  OpenOptions,
  OutlineNode,
  PageGeometry,
  PageSize,
  PageText,
  RenderOptions,
  RenderTask,
  SearchMatch,
  SearchOptions,
  TextBaseline,
  TextLayerTask,
} from "../engine/types";
import type { FileAnnotation } from "../markup/types";

export type {
  DocumentInfo,
  FileSource,
  OpenOptions,
  OutlineNode,
  PageGeometry,
  PageSize,
  PageText,
  RenderOptions,
  RenderTask,
  SearchMatch,
  SearchOptions,
  TextBaseline,
  TextLayerTask,
};

export interface EngineApi {
  open(source: FileSource, options?: OpenOptions): Promise<void>;
  readonly pageCount: number;
  whenPageSizesKnown(): Promise<void>;
  getPageSize(n: number): PageSize;
  getPageGeometry(n: number): Promise<PageGeometry> | PageGeometry;
  renderPage(
    n: number,
    scale: number,
    canvas: HTMLCanvasElement,
    extraRotation?: number,
    options?: RenderOptions,
  ): RenderTask;
  getAnnotations(n: number): Promise<readonly FileAnnotation[]>;
  getTextContent(n: number): Promise<PageText>;
  getTextBaselines(n: number): Promise<readonly TextBaseline[]>;
  renderTextLayer(
    n: number,
    scale: number,
    container: HTMLElement,
    extraRotation?: number,
  ): TextLayerTask;
  search(query: string, options?: SearchOptions): Promise<readonly SearchMatch[]>;
  getOutline(): Promise<readonly OutlineNode[]>;
  getInfo(): Promise<DocumentInfo>;
  close(): Promise<void> | void;
}

/** Makes a fresh, closed engine; page insertion opens one per inserted file. */
export type EngineFactory = () => EngineApi;
