import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterEach, describe, expect, test, vi } from "vitest";
import { blankEntry, sourceEntries, type PageList, type PageRef } from "../document/pageRef";
import type { MarkupItem } from "../markup/types";
import { DocumentWriter } from "./documentWriter";
import { annotatedPdf, nestedTreePdf, pagesPdf, signedPdf, structuredPdf } from "./testing/fixtures";
import { markupGeometry } from "./appDeps";
import { rgbaPng } from "./testing/png";
import { testSubset, testText } from "./testing/text";
import { written, type Written } from "./testing/readers";

// Every case runs the real readers (qpdf, poppler, mutool) on what it writes.
vi.setConfig({ testTimeout: 30_000 });

const deps = { markup: markupGeometry, text: testText, subset: testSubset, now: () => new Date(Date.UTC(2026, 2, 14, 9, 30, 5)) };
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

describe("file structure", () => {
  test("a complete 1.7 file with object streams and a cross-reference stream keeping /Root, /Info and /ID", async () => {
    const out = await build(structuredPdf(), main(5));
    const bytes = readFileSync(out.path);
    expect(bytes.subarray(0, 9).toString("latin1")).toBe("%PDF-1.7\n");
    expect(bytes[9]).toBe(0x25);
    expect(bytes[10]).toBeGreaterThan(127);
    const trailer = out.show("trailer");
    expect(trailer).toMatch(/\/Type \/XRef/);
    expect(trailer).toMatch(/<00112233445566778899aabbccddeeff>/i);
    expect(out.show("trailer/Info")).toMatch(/Structured/);
    expect(bytes.toString("latin1")).toMatch(/\/Type\s*\/ObjStm/);
    expect(bytes.toString("latin1")).not.toMatch(/\nxref\n/);
  });

  test("deleting a page prunes outline, links, named destinations and form fields", async () => {
    const [p1, , p3, p4, p5] = main(5);
    const out = await build(structuredPdf(), [p1, p3, p4, p5]);
    expect(out.pageCount()).toBe(4);
    const objects = out.json().qpdf[1];
    const dicts = Object.values(objects).map((o) => (o.value ?? o.stream?.dict) as Record<string, unknown>);
    const byTitle = (t: string) => dicts.find((d) => d?.["/Title"] === `u:${t}`);
    // X pointed at page 2 and had no children: gone. Y keeps its child Z but loses its destination.
    expect(byTitle("X")).toBeUndefined();
    expect(byTitle("Y")).toBeDefined();
    expect(byTitle("Y")?.["/Dest"]).toBeUndefined();
    expect(byTitle("Z")?.["/Dest"]).toBeDefined();
    expect(byTitle("W")?.["/Next"]).toBeDefined();
    const outlines = dicts.find((d) => d?.["/Type"] === "/Outlines");
    expect(outlines?.["/Count"]).toBe(3);
    const catalog = dicts.find((d) => d?.["/Type"] === "/Catalog") as Record<string, Record<string, unknown>>;
    expect(Object.keys(catalog["/Dests"])).toEqual(["/named3"]);
    const tree = dicts.find((d) => Array.isArray(d?.["/Names"])) as Record<string, unknown[]>;
    expect(tree["/Names"].filter((v) => typeof v === "string")).toEqual(["u:three"]);
    const links = dicts.filter((d) => d?.["/Subtype"] === "/Link");
    expect(links).toHaveLength(1);
    expect(links[0]["/A"]).toBeDefined();
    const widgets = dicts.filter((d) => d?.["/Subtype"] === "/Widget");
    expect(widgets.map((w) => w["/T"])).toEqual(["u:one"]);
    expect((catalog["/AcroForm"] as Record<string, unknown[]>)["/Fields"]).toHaveLength(1);
    expect(out.text(1)).toBe("Page 1");
    expect(out.text(2)).toBe("Page 3");
  });

  test("objects nothing refers to any more are dropped", async () => {
    const [p1] = main(3);
    const out = await build(pagesPdf(3), [p1]);
    const contents = out.json().qpdf[1];
    const streams = Object.values(contents).filter((o) => o.stream && !("/Type" in o.stream.dict));
    // One content stream left: the kept page's.
    expect(streams).toHaveLength(1);
    expect(readFileSync(out.path).toString("latin1")).not.toMatch(/Page 2/);
  });

  test("an input with object streams and incremental updates is read through its last revision", async () => {
    const dir = mkdtempSync(join(tmpdir(), "writer-in-"));
    try {
      const plain = join(dir, "plain.pdf");
      const packed = join(dir, "packed.pdf");
      writeFileSync(plain, pagesPdf(2));
      execFileSync("qpdf", ["--object-streams=generate", plain, packed]);
      // An incremental update that replaces page 1's content stream.
      const base = readFileSync(packed);
      const contentObj = Number(/content:\s+(\d+) 0 R/.exec(execFileSync("qpdf", ["--show-pages", packed], { encoding: "utf8" }))![1]);
      const body = "BT /F1 12 Tf 20 360 Td (Updated) Tj ET";
      const startxref = Number(/startxref\s+(\d+)/.exec(base.toString("latin1").slice(-64))![1]);
      const trailer = execFileSync("mutool", ["show", packed, "trailer"], { encoding: "utf8" });
      const root = /\/Root (\d+ \d+ R)/.exec(trailer)![1];
      const size = Number(/\/Size (\d+)/.exec(trailer)![1]);
      const obj = `\n${contentObj} 0 obj\n<< /Length ${body.length} >>\nstream\n${body}\nendstream\nendobj\n`;
      const xrefAt = base.length + obj.length;
      const update =
        `${obj}xref\n0 1\n0000000000 65535 f \n${contentObj} 1\n${String(base.length + 1).padStart(10, "0")} 00000 n \n` +
        `trailer\n<< /Size ${size} /Root ${root} /Prev ${startxref} >>\nstartxref\n${xrefAt}\n%%EOF\n`;
      const updated = Buffer.concat([base, Buffer.from(update, "latin1")]);
      const [p1, p2] = main(2);
      const out = await build(updated, [p2, p1]);
      expect(out.text(1)).toBe("Page 2");
      expect(out.text(2)).toBe("Updated");
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  });
});

describe("opening", () => {
  test("an encrypted file cannot be edited", async () => {
    const dir = mkdtempSync(join(tmpdir(), "writer-enc-"));
    try {
      writeFileSync(join(dir, "a.pdf"), pagesPdf(1));
      execFileSync("qpdf", ["--encrypt", "", "owner", "256", "--", join(dir, "a.pdf"), join(dir, "b.pdf")]);
      await expect(DocumentWriter.open(readFileSync(join(dir, "b.pdf")))).rejects.toThrow("This document is encrypted. Its pages cannot be changed.");
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  });

  test("signed fields are listed by full name; fields without a value are not", async () => {
    const writer = await DocumentWriter.open(signedPdf());
    expect(writer.signedFields()).toEqual(["Approval", "Group.Inner"]);
    expect((await DocumentWriter.open(pagesPdf(1))).signedFields()).toEqual([]);
  });

  test("a catalog whose /Pages is not a reference is refused", async () => {
    const text = Buffer.from(pagesPdf(1)).toString("latin1").replace(/\/Pages (\d+) 0 R/, "/Pages << /Type /Pages /Kids [] /Count 0 >>");
    const writer = await DocumentWriter.open(Buffer.from(text, "latin1"));
    await expect(writer.build(main(1), new Map(), deps)).rejects.toThrow("Unsupported page tree.");
  });
});

describe("inserted files", () => {
  test("pages of another file are copied once per entry with their resources", async () => {
    const [m1] = main(1);
    const [s1, s2] = sourceEntries("src1", 2);
    const out = await build(pagesPdf(1), [s2, m1, s1, s2], new Map([["src1", structuredPdf()]]));
    expect([1, 2, 3, 4].map((n) => out.text(n))).toEqual(["Page 2", "Page 1", "Page 1", "Page 2"]);
    // Nothing of the inserted file's catalog comes along: no outline, no other pages.
    const plain = out.plain();
    expect(plain).not.toMatch(/\/Title|\/Outlines|\(Page 3\)|\(Page 4\)/);
    // Its link to its own page 2 points at the first copy of that page.
    const pages = [...plain.matchAll(/%% Page (\d+)\n%% Original object ID: \d+ \d+\n(\d+) 0 obj/g)].map((m) => Number(m[2]));
    const link = /\/Dest \[\s*(\d+) 0 R\s*\/Fit/.exec(plain);
    expect(Number(link?.[1])).toBe(pages[0]);
  });

  test("a missing inserted file fails the build", async () => {
    const writer = await DocumentWriter.open(pagesPdf(1));
    await expect(writer.build([...main(1), ...sourceEntries("src9", 1)], new Map(), deps)).rejects.toThrow("An inserted document is no longer available.");
  });
});

/** The RGB of pixel (x, y) of page `page` rendered at 72 dpi (one pixel per point, y from the top). */
function pixel(out: Written, page: number, x: number, y: number): [number, number, number] {
  const ppm = execFileSync("pdftoppm", ["-f", String(page), "-l", String(page), "-r", "72", "-x", String(x), "-y", String(y), "-W", "1", "-H", "1", out.path]);
  const rgb = ppm.subarray(ppm.length - 3);
  return [rgb[0], rgb[1], rgb[2]];
}

/** The decoded text of object `n` (dictionary and stream) from the file without compression. */
function object(plain: string, n: number): string {
  const m = new RegExp(`\\n${n} 0 obj\\n([\\s\\S]*?)\\nendobj`).exec(plain);
  if (!m) throw new Error(`object ${n} not found`);
  return m[1];
}

const refs = (array: string) => [...array.matchAll(/(\d+) 0 R/g)].map((m) => Number(m[1]));
const refNumber = (text: string, key: string) => Number(new RegExp(`/${key} (\\d+) 0 R`).exec(text)?.[1]);

describe("annotations", () => {
  const quad = (x: number, y: number, w: number, h: number) => [x, y + h, x + w, y + h, x, y, x + w, y] as const;

  test("a highlight multiplies its colour through /GS0 and covers its quads", async () => {
    const [p1] = main(1);
    const item: MarkupItem = { id: "m1", kind: "highlight", color: "#ffd400", opacity: 1, quads: [quad(20, 300, 100, 20), quad(20, 270, 60, 20)] };
    const out = await build(pagesPdf(1), [withMarkup(p1, [item])]);
    const plain = out.plain();
    const annot = /<<\s*\/AP[\s\S]*?\/Subtype \/Highlight[\s\S]*?>>\n/.exec(plain)?.[0] ?? "";
    expect(annot).toMatch(/\/Rect \[\s*19\s+269\s+121\s+321\s*\]/);
    expect(annot).toMatch(/\/C \[\s*1\s+0.831\s+0\s*\]/);
    expect(annot).toMatch(/\/F 4/);
    expect(annot).toMatch(/\/NM \(m1\)/);
    expect(annot).toMatch(/\/CreationDate \(D:20260314093005Z\)/);
    expect(annot).toMatch(/\/QuadPoints \[\s*20\s+320\s+120\s+320\s+20\s+300\s+120\s+300\s+20\s+290\s+80\s+290\s+20\s+270\s+80\s+270\s*\]/);
    const form = object(plain, refNumber(annot, "N"));
    expect(form).toMatch(/\/BBox \[\s*19\s+269\s+121\s+321\s*\]/);
    expect(form).not.toMatch(/\/Matrix/);
    expect(form).toContain(
      "q /GS0 gs 1 0.831 0 rg 20 320 m 120 320 l 120 300 l 20 300 l h 20 290 m 80 290 l 80 270 l 20 270 l h f Q",
    );
    expect(form.replace(/\s+/g, " ")).toMatch(/\/GS0 << \/BM \/Multiply \/CA 1 \/Type \/ExtGState \/ca 1 >>/);
    // Rendered: the yellow over white paper, white beside it.
    expect(pixel(out, 1, 60, 400 - 310)).toEqual([255, 212, 0]);
    expect(pixel(out, 1, 200, 400 - 310)).toEqual([255, 255, 255]);
  });

  test("an underline over a quad 14 high is stroked 1 wide at 92 % of its height from the top", async () => {
    const [p1] = main(1);
    const item: MarkupItem = { id: "m2", kind: "underline", color: "#000000", opacity: 1, quads: [quad(100, 200, 100, 14)] };
    const plain = (await build(pagesPdf(1), [withMarkup(p1, [item])])).plain();
    expect(plain).toContain("q 0 0 0 RG 1 w 0 J 1 j 100 201.12 m 200 201.12 l S Q");
    expect(plain).toMatch(/\/Subtype \/Underline/);
  });

  test("a deleted file annotation goes with its popup; an edited one is updated in place", async () => {
    const { bytes, noteRef, squareRef } = annotatedPdf();
    const [p1] = main(1);
    const square: MarkupItem = { id: `f${squareRef}`, origin: squareRef, kind: "square", color: "#0000ff", opacity: 0.5, rect: { x: 30, y: 30, w: 50, h: 40 }, strokeWidth: 2, fill: null };
    const out = await build(bytes, [withMarkup(p1, [square], [noteRef])]);
    const plain = out.plain();
    expect(plain).not.toMatch(/\/Subtype \/(Text|Popup)/);
    expect(plain).not.toContain("old note");
    const annots = out.show("pages/1/Annots");
    expect(annots.match(/\d+ 0 R/g)).toHaveLength(1);
    const sq = out.show("pages/1/Annots/1");
    expect(sq).toMatch(/\/Subtype \/Square/);
    expect(sq).toMatch(/\/C \[0 0 1\]/);
    expect(sq).toMatch(/\/CA \.5|\/CA 0\.5/);
    expect(sq).toMatch(/\/BS <<\s*\/Type \/Border\s*\/W 2\s*\/S \/S\s*>>/);
    expect(sq).not.toMatch(/\/BE/);
    expect(sq).toMatch(/\/Rect \[29 29 81 71\]/);
  });

  test("a new note gets a popup right after it", async () => {
    const [p1] = main(1);
    const note: MarkupItem = { id: "m3", kind: "note", color: "#ffd400", opacity: 1, at: { x: 50, y: 300 }, text: "Hello \u00e9" };
    const out = await build(pagesPdf(1), [withMarkup(p1, [note])]);
    const noteText = out.show("pages/1/Annots/1");
    const popup = out.show("pages/1/Annots/2");
    expect(noteText).toMatch(/\/Subtype \/Text/);
    expect(noteText).toMatch(/\/Contents <FEFF00480065006C006C006F002000E9>/i);
    expect(noteText).toMatch(/\/Name \/Comment/);
    expect(popup).toMatch(/\/Subtype \/Popup/);
    expect(popup).toMatch(/\/F 28/);
    expect(popup).toMatch(/\/Open false/);
    // The note's box is the icon grown by half the 0.8 outline and 1: x2 = 50 + 18 + 0.4 + 1, y2 = 300 - 2 + 0.4 + 1.
    expect(popup).toMatch(/\/Rect \[73\.4 179\.4 273\.4 299\.4\]/);
    expect(refNumber(noteText, "Popup")).toBe(refs(out.show("pages/1/Annots"))[1]);
  });

  test("a page used twice carries independent annotations", async () => {
    const { bytes, noteRef, squareRef } = annotatedPdf();
    const [p1] = main(1);
    const blue: MarkupItem = { id: `f${squareRef}`, origin: squareRef, kind: "square", color: "#0000ff", opacity: 1, rect: { x: 20, y: 20, w: 100, h: 60 }, strokeWidth: 3, fill: null };
    const again = { ...p1, id: "p-again" };
    const out = await build(bytes, [withMarkup(p1, [blue]), withMarkup(again, [], [noteRef])]);
    expect(out.pageCount()).toBe(2);
    const first = out.show("pages/1/Annots");
    const second = out.show("pages/2/Annots");
    expect(refs(first)).toHaveLength(3);
    expect(refs(second)).toHaveLength(1);
    expect(refs(second)[0]).not.toBe(refs(first)[2]);
    // The edit on the first use leaves the second use's square as the file had it.
    expect(out.show("pages/1/Annots/3")).toMatch(/\/C \[0 0 1\]/);
    expect(out.show("pages/2/Annots/1")).toMatch(/\/C \[1 0 0\]/);
    expect(out.show("pages/2/Annots/1")).toMatch(/\/BE/);
    // The first use keeps its note and popup; the second use's copies are gone from the file.
    expect(out.plain().match(/\/Subtype \/Popup/g)).toHaveLength(1);
    expect(refNumber(out.show("pages/1/Annots/1"), "Popup")).toBe(refs(first)[1]);
    expect(out.text(1)).toBe("Annotated");
    expect(out.text(2)).toBe("Annotated");
  });
});

describe("signatures and text boxes", () => {
  const inkArt = { type: "ink" as const, strokes: [[{ x: 0, y: 10 }, { x: 100, y: 10 }]], strokeWidth: 4, w: 100, h: 20, color: "#000000" };

  test("locked signatures on pages sharing resources are drawn into the content as KVSig0 and KVSig1", async () => {
    const [p1] = main(1);
    const sig = (id: string, y: number): MarkupItem => ({ id, kind: "signature", color: "#000000", opacity: 0.5, rect: { x: 50, y, w: 100, h: 20 }, art: inkArt, lock: true });
    const out = await build(pagesPdf(1), [withMarkup(p1, [sig("m1", 100)]), withMarkup({ ...p1, id: "p-2" }, [sig("m2", 200)])]);
    expect(out.show("pages/1/Resources/XObject")).toMatch(/\/KVSig0 \d+ 0 R \/KVSig1 \d+ 0 R|\/KVSig1 \d+ 0 R \/KVSig0/);
    const plain = out.plain();
    expect(plain).toMatch(/stream\nQ\nq\n\/KVSig0 Do\nQ\n/);
    expect(plain).toMatch(/stream\nQ\nq\n\/KVSig1 Do\nQ\n/);
    expect(out.show("pages/1/Contents").match(/\d+ 0 R/g)).toHaveLength(3);
    expect(out.show("pages/1/Annots")).toBe("[]");
    expect(out.text(1)).toBe("Page 1");
    // Half-transparent black over white, where the stroke runs (y = 100 + 10 from the bottom).
    const [r] = pixel(out, 1, 100, 400 - 110);
    expect(r).toBeGreaterThan(100);
    expect(r).toBeLessThan(160);
    expect(pixel(out, 2, 100, 400 - 210)[0]).toBeLessThan(160);
    expect(pixel(out, 1, 100, 400 - 210)).toEqual([255, 255, 255]);
  });

  test("a locked typed signature is filled paths without fonts", async () => {
    const [p1] = main(1);
    const sig: MarkupItem = { id: "m1", kind: "signature", color: "#ff0000", opacity: 1, rect: { x: 50, y: 100, w: 120, h: 30 }, art: { type: "text", text: "Ann", font: "GreatVibes", color: "#ff0000" }, lock: true };
    const out = await build(pagesPdf(1), [withMarkup(p1, [sig])]);
    const plain = out.plain();
    expect(plain).not.toMatch(/FontFile2|Type0/);
    expect(plain).toMatch(/\nq\n1 0 0 rg\n[\d. ]+ m\n/);
    expect(pixel(out, 1, 55, 400 - 115)).toEqual([255, 0, 0]);
  });

  test("a picture signature is a stamp whose image keeps its alpha as a soft mask", async () => {
    const [p1] = main(1);
    const png = rgbaPng(20, 10, (x) => (x < 10 ? [255, 0, 0, 255] : [0, 0, 255, 0]));
    const sig = (id: string, y: number): MarkupItem => ({ id, kind: "signature", color: "#000000", opacity: 1, rect: { x: 100, y, w: 100, h: 50 }, art: { type: "image", png, w: 20, h: 10 }, lock: false });
    const out = await build(pagesPdf(1), [withMarkup(p1, [sig("m1", 100), sig("m2", 200)])]);
    const plain = out.plain();
    expect(out.show("pages/1/Annots/1")).toMatch(/\/Subtype \/Stamp/);
    expect(out.show("pages/1/Annots/1")).toMatch(/\/Contents <FEFF005300690067006E00610074007500720065>/i);
    expect(plain.match(/\/Subtype \/Image/g)).toHaveLength(2);
    expect(plain.match(/\/SMask \d+ 0 R/g)).toHaveLength(1);
    expect(plain).toMatch(/\/ColorSpace \/DeviceGray[\s\S]*?\/Decode \[\s*0\s+1\s*\]|\/Decode \[\s*0\s+1\s*\][\s\S]*?\/ColorSpace \/DeviceGray/);
    expect(plain).toContain("q 100 0 0 50 100 100 cm /Im0 Do Q");
    expect(pixel(out, 1, 120, 400 - 125)).toEqual([255, 0, 0]);
    expect(pixel(out, 1, 180, 400 - 125)).toEqual([255, 255, 255]);
  });

  test("a text box with Latin and Arabic embeds two subset Type0 fonts that read back as typed", async () => {
    const [p1] = main(1);
    const box: MarkupItem = { id: "m1", kind: "freetext", color: "#0000ff", opacity: 1, rect: { x: 20, y: 200, w: 260, h: 40 }, text: "Hello \u0633\u0644\u0627\u0645", fontSize: 14 };
    const out = await build(pagesPdf(1), [withMarkup(p1, [box])]);
    const plain = out.plain();
    expect(plain.match(/\/Subtype \/Type0/g)).toHaveLength(2);
    expect(plain).toMatch(/\/BaseFont \/[A-Z]{6}\+NotoSans-Regular/);
    expect(plain).toMatch(/\/BaseFont \/[A-Z]{6}\+NotoSansArabic-Regular/);
    expect(plain).toMatch(/\/CIDToGIDMap \/Identity/);
    const annot = out.show("pages/1/Annots/1");
    expect(annot).toMatch(/\/Subtype \/FreeText/);
    expect(annot).toMatch(/\/DA \(\/Helv 14 Tf 0 0 1 rg\)/);
    expect(annot).not.toMatch(/\/C \[/);
    const text = out.text(1);
    expect(text).toContain("Hello");
    expect(text).toMatch(/\u0633/);
    expect(text).toMatch(/\u0645/);
    // The subsets are far smaller than the fonts they come from.
    const sizes = [...plain.matchAll(/\/Length1 (\d+)/g)].map((m) => Number(m[1]));
    expect(sizes).toHaveLength(2);
    for (const size of sizes) expect(size).toBeLessThan(60000);
  });
});

describe("round trips over the engine's fixtures", () => {
  const fixtures = join(__dirname, "../../tests/fixtures");
  test.each(["hello-world.pdf", "arabic.pdf", "actual-text.pdf", "rotated-text.pdf", "annotations.pdf", "outline.pdf", "huge-page.pdf", "signed-form.pdf"])(
    "%s with its first page turned and its last page removed",
    async (name) => {
      const bytes = readFileSync(join(fixtures, name));
      const count = Number(/Pages:\s+(\d+)/.exec(execFileSync("pdfinfo", ["-"], { input: bytes, encoding: "utf8" }))?.[1]);
      const entries = main(count);
      const pages = [{ ...entries[0], rotation: 90 as const }, ...entries.slice(1, count > 1 ? -1 : undefined)];
      const out = await build(bytes, pages);
      expect(out.pageCount()).toBe(pages.length);
      expect(out.pageSizes()[0].rot % 180).not.toBe(0);
    },
  );

  test("a signed file keeps its signature value when it is saved anyway", async () => {
    const [p1] = main(1);
    const out = await build(signedPdf(), [{ ...p1, rotation: 180 }]);
    expect(out.plain()).toMatch(/\/Type \/Sig/);
    expect((await DocumentWriter.open(readFileSync(out.path))).signedFields()).toEqual(["Approval", "Group.Inner"]);
  });
});
