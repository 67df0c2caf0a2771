// The print command: the host's native path (system dialog, document bytes, worker progress) when
// the host can print, otherwise pictures of the pages laid out as sheets for the web view's own
// print dialog. One print at a time; every failure ends in a toast.
import type { PageRef } from "../document/pageRef";
import type { PageSize, RenderTask } from "../engine/types";
import type { WritableDocument } from "../writer";
import type { PrintDialogRequest, PrintPaper } from "./printHost";
import { Store } from "../state/store";
import { IDLE_PROGRESS, paperLayout, presetLandscape, printScale, sheetOrientation, type PrintProgress } from "./printLayout";
import type { PrintSettings } from "./printSettings";

/** What printing reads of a document: what the writer needs, plus page sizes and pictures. */
export interface PrintableDocument extends WritableDocument {
  readonly main: WritableDocument["main"] & { readonly password?: string };
  sizeOf(entry: PageRef): PageSize;
  whenPageSizesKnown(): Promise<void>;
  renderRef(entry: PageRef, scale: number, canvas: HTMLCanvasElement): RenderTask;
}

export interface PrintProgressPayload {
  readonly done: number;
  readonly total: number;
}

/** The host's print commands and event. */
export interface PrintHost {
  nativePrintAvailable(): Promise<boolean>;
  nativePrintDialog(request: PrintDialogRequest): Promise<number | null>;
  nativePrintRun(bytes: Uint8Array): Promise<"done" | "cancelled">;
  nativePrintCancel(): Promise<void>;
  /**
   * The system print dialog for the laid-out sheets; `fitToPaper` lays them out for the paper
   * chosen in it, when the dialog tells (the browser's own print measures against its paper).
   */
  printSystemDialog(fitToPaper: (paper: PrintPaper) => void): Promise<void>;
  onProgress(handler: (payload: PrintProgressPayload) => void): () => void;
}

export interface PrintFlowDeps {
  readonly host: PrintHost;
  /** The document as the user sees it: its file's bytes, or a new file when it has edits. */
  bytesForPrinting(doc: PrintableDocument): Promise<Uint8Array>;
  /** The "Print margins" setting; the flow owns it for the window. */
  readonly settings: Store<PrintSettings>;
  showToast(text: string): void;
  /** The page the print layout is built in (the real window by default). */
  readonly page?: { readonly document: Document; readonly window: Window };
}

function messageOf(err: unknown): string {
  if (err instanceof Error) return err.message;
  return typeof err === "string" ? err : "";
}

function canvasToJpeg(canvas: HTMLCanvasElement): Promise<Blob | null> {
  return new Promise((resolve) => canvas.toBlob(resolve, "image/jpeg", 0.92));
}

function imageLoaded(image: HTMLImageElement): Promise<void> {
  if (image.complete && image.naturalWidth > 0) return Promise.resolve();
  return new Promise((resolve) => {
    image.addEventListener("load", () => resolve(), { once: true });
    image.addEventListener("error", () => resolve(), { once: true });
  });
}

export class PrintFlow {
  readonly progress = new Store<PrintProgress>(IDLE_PROGRESS);
  readonly settings: Store<PrintSettings>;
  private busy = false;
  private nativeCancelled = false;
  private systemCancelled = false;
  private cleanupLayout: (() => void) | null = null;
  private available: Promise<boolean> | null = null;

  constructor(private readonly deps: PrintFlowDeps) {
    this.settings = deps.settings;
  }

  /** Prints `doc`; `currentPage` (1-based) is the page the viewer shows, for the dialog. */
  async print(doc: PrintableDocument, currentPage: number): Promise<void> {
    if (this.progress.get().active) return;
    if (await this.nativeAvailable()) {
      await this.printNative(doc, currentPage);
    } else {
      await this.printWithSystemDialog(doc);
    }
  }

  /** The progress dialog's Cancel. */
  cancel(): void {
    this.systemCancelled = true;
    this.nativeCancelled = true;
    this.deps.host.nativePrintCancel().catch(() => {});
  }

  private nativeAvailable(): Promise<boolean> {
    this.available ??= this.deps.host.nativePrintAvailable().catch(() => false);
    return this.available;
  }

  private async printNative(doc: PrintableDocument, currentPage: number): Promise<void> {
    if (this.busy) return;
    this.busy = true;
    this.nativeCancelled = false;
    let started = false;
    let unlisten: (() => void) | null = null;
    try {
      await doc.whenPageSizesKnown();
      const sizes = doc.pages.map((entry) => doc.sizeOf(entry));
      const pageCount = sizes.length;
      const sheets = await this.deps.host.nativePrintDialog({
        pageCount,
        currentPage: Math.min(Math.max(currentPage, 1), Math.max(pageCount, 1)),
        landscape: presetLandscape(sizes),
        marginIn: this.settings.get().marginIn,
        docName: doc.main.source.name,
        password: doc.main.password ?? null,
      });
      if (sheets === null) return;
      this.progress.set({ active: true, phase: "preparing", done: 0, total: sheets });
      const bytes = await this.deps.bytesForPrinting(doc);
      if (this.nativeCancelled) return;
      unlisten = this.deps.host.onProgress(({ done, total }) => {
        this.progress.set({ phase: "printing", done, total });
      });
      this.progress.set({ phase: "printing" });
      started = true;
      await this.deps.host.nativePrintRun(bytes);
    } catch (err) {
      const message = messageOf(err);
      this.deps.showToast(message ? `Printing failed. ${message}` : "Printing failed.");
    } finally {
      if (!started) this.deps.host.nativePrintCancel().catch(() => {});
      unlisten?.();
      this.progress.set({ active: false });
      this.busy = false;
    }
  }

  private async printWithSystemDialog(doc: PrintableDocument): Promise<void> {
    const { document: page, window: view } = this.deps.page ?? { document, window };
    this.cleanupLayout?.();
    this.systemCancelled = false;
    const pages = [...doc.pages];
    this.progress.set({ active: true, phase: "preparing", done: 0, total: pages.length });

    const root = page.createElement("div");
    root.id = "print-root";
    root.style.setProperty("--print-margin", `${this.settings.get().marginIn}in`);
    const urls: string[] = [];
    const cleanup = (): void => {
      root.remove();
      for (const url of urls) URL.revokeObjectURL(url);
      urls.length = 0;
      if (this.cleanupLayout === cleanup) this.cleanupLayout = null;
    };
    this.cleanupLayout = cleanup;

    const canvas = page.createElement("canvas");
    let laidOut = false;
    try {
      await doc.whenPageSizesKnown();
      for (const [o, entry] of pages.entries()) {
        if (this.systemCancelled) {
          cleanup();
          return;
        }
        const size = doc.sizeOf(entry);
        await doc.renderRef(entry, printScale(size), canvas).promise;
        const picture = await canvasToJpeg(canvas);
        if (!picture) throw new Error(`Page ${o + 1} could not be prepared.`);
        const url = URL.createObjectURL(picture);
        urls.push(url);
        const sheet = page.createElement("div");
        sheet.className = "print-sheet";
        sheet.dataset.orientation = sheetOrientation(size);
        const image = page.createElement("img");
        image.alt = "";
        image.src = url;
        image.style.width = `${size.width / 72}in`;
        image.style.height = `${size.height / 72}in`;
        sheet.append(image);
        root.append(sheet);
        this.progress.set({ done: o + 1 });
      }
      laidOut = true;
    } catch (err) {
      cleanup();
      this.deps.showToast(messageOf(err));
    } finally {
      canvas.width = 0;
      canvas.height = 0;
      this.progress.set({ active: false });
    }
    if (!laidOut) return;

    page.body.append(root);
    await Promise.all([...root.querySelectorAll("img")].map(imageLoaded));
    view.addEventListener("afterprint", cleanup, { once: true });
    const fitToPaper = (paper: PrintPaper): void => {
      const layout = paperLayout(paper);
      root.dataset.paper = layout.orientation;
      for (const [name, value] of Object.entries(layout.properties)) root.style.setProperty(name, value);
      const pageRule = page.createElement("style");
      pageRule.textContent = layout.pageRule;
      root.prepend(pageRule);
    };
    try {
      await this.deps.host.printSystemDialog(fitToPaper);
    } catch (err) {
      view.removeEventListener("afterprint", cleanup);
      cleanup();
      this.deps.showToast(messageOf(err));
    }
  }
}
