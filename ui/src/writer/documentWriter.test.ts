import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterEach, describe, expect, test } from "vitest";
import { blankEntry, sourceEntries, type PageList, type PageRef } from "../document/pageRef";
import type { MarkupItem } from "../markup/types";
import { DocumentWriter } from "./documentWriter";
import { annotatedPdf, nestedTreePdf, pagesPdf, signedPdf, structuredPdf } from "./testing/fixtures";
import { testMarkup } from "./testing/markup";
import { written, type Written } from "./testing/readers";

const deps = { markup: testMarkup, now: () => new Date(Date.UTC(2026, 2, 14, 9, 30, 5)) };
const opened: Written[] = [];
afterEach(() => opened.splice(0).forEach((w) => w.cleanup()));

async function build(main: Uint8Array, pages: PageList, sources: ReadonlyMap<string, Uint8Array> = new Map()): Promise<Written> {
  const writer = await DocumentWriter.open(main);
  const out = written(await writer.build(pages, sources, deps));
  opened.push(out);
  const check = out.qpdfCheck();
  expect(check.output).not.toMatch(/WARNING/i);
  expect(check.output).toMatch(/No syntax or stream encoding errors found/);
  expect(check.status).toBe(0);
  execFileSync("mutool", ["info", out.path], { stdio: "pipe" });
  return out;
}

const main = (n: number) => sourceEntries("main", n);
const withMarkup = (entry: PageRef, items: MarkupItem[], removed: string[] = []): PageRef => ({ ...entry, markup: { items, removed } });

describe("pages", () => {
  test("reorders, repeats, rotates and adds blank pages, keeping text per page", async () => {
    const [p1, p2, p3] = main(3);
    const out = await build(pagesPdf(3), [p3, { ...p1, rotation: 90 }, blankEntry(100, 200), p3, p2]);
    expect(out.pageCount()).toBe(5);
    expect(out.pageSizes()).toEqual([
      { w: 300, h: 400, rot: 0 },
      { w: 300, h: 400, rot: 90 },
      { w: 100, h: 200, rot: 0 },
      { w: 300, h: 400, rot: 0 },
      { w: 300, h: 400, rot: 0 },
    ]);
    expect([1, 2, 3, 4, 5].map((n) => out.text(n))).toEqual(["Page 3", "Page 1", "", "Page 3", "Page 2"]);
  });

  test("inherited entries move into pages of a flat tree", async () => {
    const [a, b] = main(2);
    const out = await build(nestedTreePdf(), [b, { ...a, rotation: 90 }]);
    expect(out.pageSizes()).toEqual([
      { w: 200, h: 500, rot: 90 },
      { w: 300, h: 400, rot: 180 },
    ]);
    expect(out.text(1)).toBe("Nested 2");
    expect(out.text(2)).toBe("Nested 1");
    const objects = out.json().qpdf[1];
    const pagesNodes = Object.values(objects).filter((o) => (o.value as Record<string, unknown>)?.["/Type"] === "/Pages");
    expect(pagesNodes).toHaveLength(1);
  });

  test("a blank page after a rotated page gets /Rotate 0 written", async () => {
    const [p1] = main(1);
    const out = await build(pagesPdf(1, () => "/Rotate 90"), [p1, blankEntry(300, 400)]);
    expect(out.pageSizes().map((s) => s.rot)).toEqual([90, 0]);
    expect(out.show("pages/2")).toMatch(/\/Rotate 0/);
  });
});
