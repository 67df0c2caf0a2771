import { execFileSync } from "node:child_process";
import { describe, expect, test, vi } from "vitest";

vi.setConfig({ testTimeout: 30_000 });
import { sourceEntries, type PageList } from "../document/pageRef";
import type { FileSource } from "../engine/types";
import { pagesPdf, signedPdf } from "../writer/testing/fixtures";
import { markupGeometry } from "../writer/appDeps";
import { written } from "../writer/testing/readers";
import { pagesToExport, saveDocument } from "./saveDocument";
import type { SaveDeps, SignedAnswer } from "./types";

function fileSource(bytes: Uint8Array, path: string | undefined, name = path?.split("/").pop() ?? "x.pdf"): FileSource {
  return { name, size: bytes.length, key: "k", ...(path ? { path } : {}), readRange: async (s, e) => bytes.slice(s, e) };
}

function doc(bytes: Uint8Array, { path = "/docs/report.PDF", dirty = true, pages }: { path?: string; dirty?: boolean; pages?: PageList } = {}) {
  const source = fileSource(bytes, path);
  return {
    dirty,
    pages: pages ?? sourceEntries("main", 1),
    main: { source },
    getSource: (id: string): { source: FileSource } => {
      throw new Error(`no ${id}`);
    },
  };
}

/** SaveDeps that record every call in order and answer from the given script. */
function recorder(answers: { signed?: SignedAnswer; path?: string | null } = {}) {
  const calls: string[] = [];
  const writes: { path: string; bytes: Uint8Array }[] = [];
  const deps: SaveDeps = {
    askSigned: async (names) => {
      calls.push(`askSigned ${names.join(",")}`);
      return answers.signed ?? "cancel";
    },
    chooseSavePath: async (name, dir) => {
      calls.push(`choose ${name} in ${dir}`);
      return answers.path === undefined ? "/chosen.pdf" : answers.path;
    },
    writeFile: async (path, bytes) => {
      calls.push(`write ${path}`);
      writes.push({ path, bytes });
    },
    keepInMemory: (source) => calls.push(`keep ${source.name}`),
  };
  return { deps, calls, writes };
}

const writerDeps = { markup: markupGeometry };

describe("save routine", () => {
  test("Save without changes does nothing at all", async () => {
    const r = recorder();
    expect(await saveDocument(doc(pagesPdf(1), { dirty: false }), "save", r.deps, writerDeps)).toEqual({ status: "unchanged" });
    expect(r.calls).toEqual([]);
  });

  test("Save As on an unchanged document writes a byte-for-byte copy and reopens", async () => {
    const bytes = pagesPdf(2);
    const r = recorder({ path: "/elsewhere/copy.pdf" });
    const result = await saveDocument(doc(bytes, { dirty: false }), "saveAs", r.deps, writerDeps);
    expect(result).toEqual({ status: "saved", path: "/elsewhere/copy.pdf", reopen: true });
    expect(r.calls).toEqual(["keep report.PDF", "choose report.PDF in /docs", "write /elsewhere/copy.pdf"]);
    expect(Buffer.from(r.writes[0].bytes).equals(Buffer.from(bytes))).toBe(true);
  });

  test("Save of a changed document keeps the file in memory before writing the new file to its own path", async () => {
    const [p1, p2] = sourceEntries("main", 2);
    const r = recorder();
    const result = await saveDocument(doc(pagesPdf(2), { pages: [p2, p1] }), "save", r.deps, writerDeps);
    expect(result).toEqual({ status: "saved", path: "/docs/report.PDF", reopen: true });
    expect(r.calls).toEqual(["keep report.PDF", "write /docs/report.PDF"]);
    const out = written(r.writes[0].bytes);
    try {
      expect(out.text(1)).toBe("Page 2");
    } finally {
      out.cleanup();
    }
  });

  test.each([
    ["cancel", { status: "cancelled" }, ["keep report.PDF", "askSigned Approval,Group.Inner"]],
    ["anyway", { status: "saved", path: "/docs/report.PDF", reopen: true }, ["keep report.PDF", "askSigned Approval,Group.Inner", "write /docs/report.PDF"]],
    [
      "copy",
      { status: "saved", path: "/chosen.pdf", reopen: true },
      ["keep report.PDF", "askSigned Approval,Group.Inner", "choose report (edited).pdf in /docs", "write /chosen.pdf"],
    ],
  ] as const)("a signed document asks first; answer %s", async (answer, result, calls) => {
    const r = recorder({ signed: answer });
    expect(await saveDocument(doc(signedPdf()), "save", r.deps, writerDeps)).toEqual(result);
    expect(r.calls).toEqual(calls);
  });

  test("exporting two selected pages suggests “{stem} (pages).pdf”, never asks about signatures and does not reopen", async () => {
    const pages = sourceEntries("main", 3);
    const r = recorder();
    const exported = pagesToExport(pages, new Set([pages[2].id, pages[0].id]), 2);
    const result = await saveDocument(doc(pagesPdf(3), { dirty: false, pages }), "export", r.deps, writerDeps, exported);
    expect(result).toEqual({ status: "saved", path: "/chosen.pdf", reopen: false });
    expect(r.calls).toEqual(["keep report.PDF", "choose report (pages).pdf in /docs", "write /chosen.pdf"]);
    const out = written(r.writes[0].bytes);
    try {
      expect(out.pageCount()).toBe(2);
      expect([out.text(1), out.text(2)]).toEqual(["Page 1", "Page 3"]);
    } finally {
      out.cleanup();
    }
    const signed = recorder();
    await saveDocument(doc(signedPdf()), "export", signed.deps, writerDeps, sourceEntries("main", 1));
    expect(signed.calls.some((c) => c.startsWith("askSigned"))).toBe(false);
  });

  test("cancelling the save dialog writes nothing", async () => {
    const r = recorder({ path: null });
    expect(await saveDocument(doc(pagesPdf(1)), "saveAs", r.deps, writerDeps)).toEqual({ status: "cancelled" });
    expect(r.calls).toEqual(["keep report.PDF", "choose report.PDF in /docs"]);
  });

  test("a file without a path (opened in the browser) asks for a place with its name and no folder", async () => {
    const r = recorder();
    const d = { ...doc(pagesPdf(1)), main: { source: fileSource(pagesPdf(1), undefined, "plain.pdf") } };
    await saveDocument(d, "save", r.deps, writerDeps);
    expect(r.calls).toEqual(["keep plain.pdf", "choose plain.pdf in null", "write /chosen.pdf"]);
  });

  test.each([
    ["an unreadable file", () => ({ ...doc(pagesPdf(1)), main: { source: { ...fileSource(pagesPdf(1), "/d/gone.pdf"), readRange: async () => new Uint8Array() } } }), "\u201Cgone.pdf\u201D could not be read."],
    [
      "an encrypted file",
      () => {
        const plain = written(pagesPdf(1));
        const enc = execFileSync("qpdf", ["--encrypt", "", "o", "256", "--", plain.path, "-"]);
        plain.cleanup();
        return doc(enc);
      },
      "This document is encrypted. Its pages cannot be changed.",
    ],
    ["a missing inserted file", () => doc(pagesPdf(1), { pages: [...sourceEntries("main", 1), ...sourceEntries("src3", 1)] }), "An inserted document is no longer available."],
  ])("%s fails with its message and writes nothing", async (_, make, message) => {
    const r = recorder();
    await expect(saveDocument(make(), "save", r.deps, writerDeps)).rejects.toThrow(message);
    expect(r.calls.some((c) => c.startsWith("write"))).toBe(false);
  });

  test("export pages: the selection in document order, else the current page", () => {
    const pages = sourceEntries("main", 3);
    expect(pagesToExport(pages, new Set([pages[2].id, pages[1].id]), 1)).toEqual([pages[1], pages[2]]);
    expect(pagesToExport(pages, new Set(), 2)).toEqual([pages[1]]);
    expect(pagesToExport(pages, new Set(["gone"]), 9)).toEqual([pages[2]]);
  });
});
