import { afterEach, describe, expect, test, vi } from "vitest";
import { MAIN_SOURCE, sourceEntries, type PageList } from "../document/pageRef";
import type { FileSource } from "../engine/types";
import type { MarkupItem } from "../markup/types";
import { markupGeometry } from "../writer/appDeps";
import { pagesPdf } from "../writer/testing/fixtures";
import { written, type Written } from "../writer/testing/readers";
import { createPrintFlow } from ".";
import type { PrintableDocument, PrintHost } from "./printFlow";

vi.setConfig({ testTimeout: 30_000 });

const opened: Written[] = [];
afterEach(() => opened.splice(0).forEach((w) => w.cleanup()));

function fileSource(name: string, bytes: Uint8Array): FileSource {
  return { name, size: bytes.length, key: `k-${bytes.length}`, readRange: async (start, end) => bytes.slice(start, end) };
}

function printable(file: Uint8Array, pages: PageList, dirty: boolean): PrintableDocument {
  const main = fileSource("three.pdf", file);
  return {
    pages,
    dirty,
    main: { source: main },
    getSource(id) {
      if (id !== MAIN_SOURCE) throw new Error(`no source ${id}`);
      return { source: main };
    },
    sizeOf: () => ({ width: 300, height: 400 }),
    whenPageSizesKnown: async () => {},
    renderRef: () => ({ promise: Promise.resolve(), cancel: () => {} }),
  };
}

/** A host that can print and keeps what it was asked to print. */
function recordingHost() {
  const sent: Uint8Array[] = [];
  const host: PrintHost = {
    nativePrintAvailable: async () => true,
    nativePrintDialog: async () => 3,
    nativePrintRun: async (bytes) => {
      sent.push(bytes);
      return "done";
    },
    nativePrintCancel: async () => {},
    printSystemDialog: async () => {
      throw new Error("the web view's print is not expected here");
    },
    onProgress: () => () => {},
  };
  return { host, sent };
}

const square: MarkupItem = {
  id: "m1",
  kind: "square",
  color: "#ff0000",
  opacity: 1,
  rect: { x: 40, y: 50, w: 100, h: 60 },
  strokeWidth: 2,
  fill: null,
};

describe("the bytes the native path prints", () => {
  test("an unchanged document sends its file's own bytes", async () => {
    const file = pagesPdf(3);
    const { host, sent } = recordingHost();
    await createPrintFlow(() => ({ markup: markupGeometry }), () => {}, host).print(printable(file, sourceEntries("main", 3), false), 1);
    expect(sent).toHaveLength(1);
    expect(sent[0]).toEqual(new Uint8Array(file));
  });

  test("an edited document sends the file built from its pages and markup, not the file on disk", async () => {
    const [p1, , p3] = sourceEntries("main", 3);
    const pages = [{ ...p3, markup: { items: [square], removed: [] } }, p1];
    const { host, sent } = recordingHost();
    await createPrintFlow(() => ({ markup: markupGeometry }), () => {}, host).print(printable(pagesPdf(3), pages, true), 1);
    expect(sent).toHaveLength(1);
    const out = written(sent[0]!);
    opened.push(out);
    expect(out.qpdfCheck().status).toBe(0);
    expect([out.pageCount(), out.text(1), out.text(2)]).toEqual([2, "Page 3", "Page 1"]);
    expect(out.show("pages/1/Annots/1/Subtype")).toBe("/Square");
  });
});
