// A small painting engine for page-view tests: white pages with a black bar and a page label,
// one text element per page, renders and sizes that tests can hold, fail and inspect.
import "../../../src/engine/textLayer.css";
import { RenderCancelledError } from "../../../src/engine/errors";
import type {
  DocumentInfo,
  EngineApi,
  OutlineNode,
  PageGeometry,
  PageSize,
  PageText,
  RenderTask,
  TextBaseline,
  TextLayerTask,
} from "../../../src/engine/types";
import type { FileAnnotation } from "../../../src/markup/types";

export interface FixturePage {
  readonly width: number;
  readonly height: number;
  readonly text?: string;
}

export interface RenderRecord {
  readonly n: number;
  readonly scale: number;
  readonly at: number;
  readonly hideMarkup: boolean;
}

export class PaintingEngine implements EngineApi {
  readonly renders: RenderRecord[] = [];
  readonly failing = new Set<number>();
  readonly textLayers: { n: number; scale: number }[] = [];
  readonly updates: number[] = [];
  private sizes: FixturePage[];
  private finalSizes: FixturePage[] | null = null;
  private releaseSizes: () => void = () => undefined;
  private sizesKnown: Promise<void> = Promise.resolve();
  private heldRenders: (() => void)[] | null = null;
  private readonly sizeListeners = new Set<() => void>();

  constructor(private readonly pages: FixturePage[]) {
    this.sizes = pages;
  }

  /** Starts with page 1's size everywhere; finishSizes() brings the real ones. */
  holdSizes(): void {
    this.finalSizes = this.pages;
    this.sizes = this.pages.map(() => this.pages[0]);
    this.sizesKnown = new Promise((resolve) => {
      this.releaseSizes = resolve;
    });
  }

  finishSizes(): void {
    if (this.finalSizes) this.sizes = this.finalSizes;
    for (const listener of [...this.sizeListeners]) listener();
    this.releaseSizes();
  }

  /** Brings the real size of one page (1-based) ahead of the others. */
  measure(n: number): void {
    this.sizes = this.sizes.map((size, i) => (i === n - 1 ? this.pages[i] : size));
    for (const listener of [...this.sizeListeners]) listener();
  }

  onPageSizes(listener: () => void): () => void {
    this.sizeListeners.add(listener);
    return () => this.sizeListeners.delete(listener);
  }

  /** Renders asked for from now on paint only at releaseRenders(). */
  holdRenders(): void {
    this.heldRenders ??= [];
  }

  releaseRenders(): void {
    const held = this.heldRenders ?? [];
    this.heldRenders = null;
    for (const paint of held) paint();
  }

  get pageCount(): number {
    return this.pages.length;
  }

  async open(): Promise<void> {}

  whenPageSizesKnown(): Promise<void> {
    return this.sizesKnown;
  }

  getPageSize(n: number): PageSize {
    const page = this.sizes[n - 1];
    if (!page) throw new RangeError(`No page ${n}`);
    return { width: page.width, height: page.height };
  }

  getPageGeometry(n: number): PageGeometry {
    const { width, height } = this.getPageSize(n);
    return { view: [0, 0, width, height], rotate: 0, userUnit: 1 };
  }

  renderPage(n: number, scale: number, canvas: HTMLCanvasElement, extraRotation = 0, options = {} as { hideMarkup?: boolean }): RenderTask {
    this.renders.push({ n, scale, at: performance.now(), hideMarkup: options.hideMarkup ?? false });
    let cancelled = false;
    const promise = new Promise<void>((resolve, reject) => {
      const paint = () => {
        if (cancelled) return reject(new RenderCancelledError());
        if (this.failing.has(n)) return reject(new Error(`page ${n} is broken`));
        const size = this.getPageSize(n);
        const turned = extraRotation % 180 !== 0;
        canvas.width = Math.floor((turned ? size.height : size.width) * scale);
        canvas.height = Math.floor((turned ? size.width : size.height) * scale);
        const context = canvas.getContext("2d", { alpha: false })!;
        context.fillStyle = "#ffffff";
        context.fillRect(0, 0, canvas.width, canvas.height);
        context.fillStyle = "#000000";
        context.fillRect(0, 0, canvas.width, Math.max(1, Math.floor(canvas.height / 4)));
        resolve();
      };
      if (this.heldRenders) this.heldRenders.push(paint);
      else setTimeout(paint, 5);
    });
    return { promise, cancel: () => (cancelled = true) };
  }

  async getAnnotations(): Promise<readonly FileAnnotation[]> {
    return [];
  }

  async getTextContent(n: number): Promise<PageText> {
    const text = this.pages[n - 1].text ?? `Page ${n}`;
    return { text: `${text}\n`, runs: [{ str: text, start: 0 }] };
  }

  async getTextBaselines(): Promise<readonly TextBaseline[]> {
    return [];
  }

  renderTextLayer(n: number, scale: number, container: HTMLElement): TextLayerTask {
    this.textLayers.push({ n, scale });
    const span = document.createElement("span");
    span.textContent = this.pages[n - 1].text ?? `Page ${n}`;
    span.style.left = "10%";
    span.style.top = "40%";
    span.style.setProperty("--font-height", "20px");
    const runElements: HTMLElement[] = [span];
    container.classList.add("korvia-text-layer");
    container.style.setProperty("--scale-factor", String(scale));
    container.replaceChildren(span, document.createElement("br"));
    return {
      promise: Promise.resolve(),
      runElements,
      update: (s) => this.updates.push(s),
      cancel: () => undefined,
    };
  }

  async getOutline(): Promise<readonly OutlineNode[]> {
    return [];
  }

  async getInfo(): Promise<DocumentInfo> {
    return { encrypted: false, hasSignatures: false };
  }

  close(): void {}
}
