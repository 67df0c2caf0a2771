import { describe, expect, it, vi } from "vitest";
import type { PageRef } from "../document/pageRef";
import { Store } from "../state/store";
import { PrintFlow, type PrintableDocument, type PrintHost, type PrintProgressPayload } from "./printFlow";

function fakeDocument(sizes: readonly { width: number; height: number }[]): PrintableDocument {
  const pages = sizes.map((_, index) => ({ kind: "source", source: "main", index, rotation: 0 }) as unknown as PageRef);
  return {
    pages,
    dirty: false,
    main: { source: { name: "a.pdf", size: 4, key: "k", readRange: async () => new Uint8Array([1, 2, 3, 4]) }, password: "pw" },
    getSource: () => {
      throw new Error("only the main file is used");
    },
    sizeOf: (entry) => sizes[pages.indexOf(entry)]!,
    whenPageSizesKnown: async () => {},
    renderRef: () => ({ promise: Promise.resolve(), cancel: () => {} }),
  };
}

function fakeHost(overrides: Partial<PrintHost> = {}) {
  let progress: ((payload: PrintProgressPayload) => void) | null = null;
  const host = {
    nativePrintAvailable: vi.fn(async () => true),
    nativePrintDialog: vi.fn(async () => 6 as number | null),
    nativePrintRun: vi.fn(async () => "done" as const),
    nativePrintCancel: vi.fn(async () => {}),
    printSystemDialog: vi.fn(async () => {}),
    onProgress: vi.fn((handler: (payload: PrintProgressPayload) => void) => {
      progress = handler;
      return () => {
        progress = null;
      };
    }),
    ...overrides,
  };
  return { host, sendProgress: (payload: PrintProgressPayload) => progress?.(payload) };
}

function makeFlow(host: PrintHost, bytes?: () => Promise<Uint8Array>) {
  const toasts: string[] = [];
  const flow = new PrintFlow({
    host,
    bytesForPrinting: bytes ?? (async (doc) => doc.main.source.readRange(0, doc.main.source.size)),
    settings: new Store({ marginIn: 0.5 }),
    showToast: (text) => toasts.push(text),
  });
  return { flow, toasts };
}

describe("native print", () => {
  it("asks the dialog with the document's page count, clamped page and orientation, then sends the bytes", async () => {
    const { host, sendProgress } = fakeHost();
    const seen: unknown[] = [];
    vi.mocked(host.nativePrintRun).mockImplementation(async () => {
      sendProgress({ done: 2, total: 6 });
      seen.push(flow.progress.get());
      return "done";
    });
    const { flow, toasts } = makeFlow(host);
    await flow.print(fakeDocument([{ width: 792, height: 612 }, { width: 612, height: 792 }]), 9);
    expect(host.nativePrintDialog).toHaveBeenCalledWith({
      pageCount: 2,
      currentPage: 2,
      landscape: true,
      marginIn: 0.5,
      docName: "a.pdf",
      password: "pw",
    });
    expect(host.nativePrintRun).toHaveBeenCalledWith(new Uint8Array([1, 2, 3, 4]));
    expect(seen).toEqual([{ active: true, phase: "printing", done: 2, total: 6 }]);
    expect(flow.progress.get().active).toBe(false);
    expect(host.nativePrintCancel).not.toHaveBeenCalled();
    expect(toasts).toEqual([]);
  });

  it("a closed dialog prints nothing and leaves no pending job", async () => {
    const { host } = fakeHost({ nativePrintDialog: vi.fn(async () => null) });
    const { flow, toasts } = makeFlow(host);
    await flow.print(fakeDocument([{ width: 612, height: 792 }]), 1);
    expect(host.nativePrintRun).not.toHaveBeenCalled();
    expect(host.nativePrintCancel).toHaveBeenCalledTimes(1);
    expect(toasts).toEqual([]);
  });

  it("Cancel while the bytes are prepared never starts the run", async () => {
    const { host } = fakeHost();
    let release: (bytes: Uint8Array) => void = () => {};
    const { flow } = makeFlow(host, () => new Promise((resolve) => (release = resolve)));
    const printing = flow.print(fakeDocument([{ width: 612, height: 792 }]), 1);
    await vi.waitFor(() => expect(flow.progress.get()).toMatchObject({ active: true, phase: "preparing", total: 6 }));
    flow.cancel();
    release(new Uint8Array([1]));
    await printing;
    expect(host.nativePrintRun).not.toHaveBeenCalled();
    expect(host.nativePrintCancel).toHaveBeenCalledTimes(2);
    expect(flow.progress.get().active).toBe(false);
  });

  it("a host failure becomes a toast with its message", async () => {
    const { host } = fakeHost({
      nativePrintRun: vi.fn(async () => {
        throw new Error("The printer did not accept the job.");
      }),
    });
    const { flow, toasts } = makeFlow(host);
    await flow.print(fakeDocument([{ width: 612, height: 792 }]), 1);
    expect(toasts).toEqual(["Printing failed. The printer did not accept the job."]);
    expect(flow.progress.get().active).toBe(false);
  });

});
