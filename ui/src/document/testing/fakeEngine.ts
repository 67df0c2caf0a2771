// A small in-memory stand-in for DocumentEngine, for tests of the document's own logic.
import { PasswordRequiredError, RenderCancelledError } from "../../engine/errors";
import type { FileAnnotation } from "../../markup/types";
import type {
  DocumentInfo,
  EngineApi,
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
} from "../../engine/types";

export interface FakePage {
  readonly width: number;
  readonly height: number;
  readonly rotate?: number;
  readonly text?: string;
  /** Text extraction fails for this page. */
  readonly brokenText?: boolean;
  readonly annotations?: readonly FileAnnotation[];
}

export interface FakeFile {
  readonly pages: readonly FakePage[];
  readonly encrypted?: boolean;
  readonly password?: string;
  readonly invalid?: string;
  readonly outline?: readonly OutlineNode[];
}

export interface RenderCall {
  readonly n: number;
  readonly scale: number;
  readonly extraRotation: number;
  readonly hidden: readonly string[];
  readonly hideMarkup: boolean;
}

export class FakeEngine implements EngineApi {
  pageCount = 0;
  closed = false;
  readonly renders: RenderCall[] = [];
  /** Renders finish only when the test calls finishRenders(). */
  holdRenders = false;
  private held: (() => void)[] = [];

  /** `file`, or a library from which open() takes the file by the source's name. */
  constructor(
    private file: FakeFile,
    private readonly library?: Readonly<Record<string, FakeFile>>,
  ) {}

  static opened(file: FakeFile): FakeEngine {
    const engine = new FakeEngine(file);
    engine.pageCount = file.pages.length;
    return engine;
  }

  static closedOver(library: Readonly<Record<string, FakeFile>>): FakeEngine {
    return new FakeEngine({ pages: [] }, library);
  }

  /** When set, open() waits for it first. */
  openGate?: Promise<void>;

  async open(source: FileSource, options?: OpenOptions): Promise<void> {
    await this.openGate;
    if (this.library) {
      const file = this.library[source.name];
      if (!file) throw new Error(`No such file ${source.name}`);
      this.file = file;
    }
    if (this.file.invalid !== undefined) throw new Error(this.file.invalid);
    if (this.file.password !== undefined && options?.password !== this.file.password) {
      throw new PasswordRequiredError(options?.password !== undefined);
    }
    this.pageCount = this.file.pages.length;
  }

  async whenPageSizesKnown(): Promise<void> {}

  /** A fake's sizes are known from the start and never change. */
  onPageSizes(): () => void {
    return () => undefined;
  }

  private page(n: number): FakePage {
    if (this.closed || this.pageCount === 0) throw new Error("No document is open.");
    const page = this.file.pages[n - 1];
    if (!page) throw new RangeError(`No page ${n}`);
    return page;
  }

  getPageSize(n: number): PageSize {
    const page = this.page(n);
    return page.rotate === 90 || page.rotate === 270
      ? { width: page.height, height: page.width }
      : { width: page.width, height: page.height };
  }

  async getPageGeometry(n: number): Promise<PageGeometry> {
    const page = this.page(n);
    return { view: [0, 0, page.width, page.height], rotate: page.rotate ?? 0, userUnit: 1 };
  }

  renderPage(
    n: number,
    scale: number,
    canvas: HTMLCanvasElement,
    extraRotation = 0,
    options: RenderOptions = {},
  ): RenderTask {
    this.renders.push({
      n,
      scale,
      extraRotation,
      hidden: [...(options.hidden ?? [])].sort(),
      hideMarkup: options.hideMarkup ?? false,
    });
    let cancelled = false;
    let finish!: () => void;
    const promise = new Promise<void>((resolve, reject) => {
      finish = () => {
        if (cancelled) {
          reject(new RenderCancelledError());
          return;
        }
        const size = this.getPageSize(n);
        const turned = extraRotation % 180 !== 0;
        canvas.width = Math.floor((turned ? size.height : size.width) * scale);
        canvas.height = Math.floor((turned ? size.width : size.height) * scale);
        resolve();
      };
    });
    if (this.holdRenders) this.held.push(finish);
    else queueMicrotask(finish);
    return {
      promise,
      cancel: () => {
        cancelled = true;
      },
    };
  }

  finishRenders(): void {
    const held = this.held;
    this.held = [];
    for (const finish of held) finish();
  }

  async getAnnotations(n: number): Promise<readonly FileAnnotation[]> {
    return this.page(n).annotations ?? [];
  }

  async getTextContent(n: number): Promise<PageText> {
    const page = this.page(n);
    if (page.brokenText) throw new Error("text failed");
    const text = page.text ?? "";
    return { text, runs: text ? [{ str: text, start: 0 }] : [] };
  }

  async getTextBaselines(n: number): Promise<readonly TextBaseline[]> {
    this.page(n);
    return [{ y: 10, x0: 0, x1: 100 }];
  }

  renderTextLayer(n: number): TextLayerTask {
    this.page(n);
    return { promise: Promise.resolve(), runElements: [], update: () => {}, cancel: () => {} };
  }

  async getOutline(): Promise<readonly OutlineNode[]> {
    return this.file.outline ?? [];
  }

  async getInfo(): Promise<DocumentInfo> {
    return { encrypted: this.file.encrypted ?? false, hasSignatures: false };
  }

  close(): void {
    this.closed = true;
    this.pageCount = 0;
  }
}

export function fakeSource(name: string): FileSource {
  return {
    name,
    size: 100,
    key: `key-${name}`,
    readRange: async () => new Uint8Array(),
  };
}

/** Pages of the given sizes, each with text "page N". */
export function fakePages(count: number, width = 612, height = 792): FakePage[] {
  return Array.from({ length: count }, (_, i) => ({ width, height, text: `page ${i + 1}` }));
}

/** A canvas stand-in for node tests: records the 2D calls made on it. */
export function fakeCanvas(): HTMLCanvasElement & { readonly calls: string[] } {
  const calls: string[] = [];
  const context = {
    fillStyle: "",
    fillRect: (x: number, y: number, w: number, h: number) =>
      calls.push(`fillRect ${x} ${y} ${w} ${h} ${context.fillStyle}`),
  };
  const canvas = {
    width: 300,
    height: 150,
    calls,
    getContext: (_type: string, options?: { alpha?: boolean }) => {
      calls.push(`getContext alpha=${options?.alpha ?? true}`);
      return context;
    },
  };
  return canvas as unknown as HTMLCanvasElement & { readonly calls: string[] };
}
