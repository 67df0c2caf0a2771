// Shared set-up for the engine's browser tests.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import type { Browser, Page } from "playwright-core";
import { PdfBuilder } from "../../../../tools/fixtures/pdfBuilder.mjs";
import { writePayloadPdf } from "../../bench/files";
import { openPage } from "../harness";

export type { KorviaHarness } from "../pages/engine-harness";

const root = fileURLToPath(new URL("../../../..", import.meta.url));
export const fixturesDir = join(root, "ui/tests/fixtures");

export async function openEnginePage(browser: Browser): Promise<Page> {
  const page = await openPage(browser, "/tests/browser/pages/engine-harness.html");
  await page.waitForSelector("body[data-ready=true]", { state: "attached", timeout: 30_000 });
  return page;
}

/** Writes an n-page document into a temporary folder with the fixture generator. */
/** A one-page document carrying `bytes` of random payload no page uses. */
export function payloadFile(bytes: number): string {
  const out = join(mkdtempSync(join(tmpdir(), "korvia-engine-")), "payload.pdf");
  writePayloadPdf(out, bytes);
  return out;
}

export function manyPageFile(n: number): string {
  const out = join(mkdtempSync(join(tmpdir(), "korvia-engine-")), `many-${n}.pdf`);
  execFileSync("node", [join(root, "tools/fixtures/generate.mjs"), "--many", String(n), out]);
  return out;
}

/** Serves a file at /tests/fixtures/<name> for the page only, so the harness can open it. */
export async function serveFixture(page: Page, name: string, path: string): Promise<void> {
  const body = readFileSync(path);
  await page.route(`**/tests/fixtures/${name}`, (route) =>
    route.fulfill({ status: 200, contentType: "application/pdf", body }),
  );
}

/** The page text poppler extracts, for comparison. */
export function popplerText(file: string, page: number): string {
  return execFileSync("pdftotext", ["-f", String(page), "-l", String(page), join(fixturesDir, file), "-"], {
    encoding: "utf8",
  });
}

/**
 * A two-page file of about 7 MiB whose page 2 content stream lies after 6 MiB of filler and 1 MiB
 * before the end: opening reads neither it nor anything near it.
 */
export function farContentFile(): string {
  const pb = new PdfBuilder();
  const root = pb.reserve();
  const font = pb.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  const pageDict = (content: number) =>
    `<< /Type /Page /Parent ${root} 0 R /MediaBox [0 0 200 100] /Resources << /Font << /F1 ${font} 0 R >> >> ` +
    `/Contents ${content} 0 R >>`;
  const first = pb.add(pageDict(pb.stream("", "BT /F1 12 Tf 20 50 Td (Page 1) Tj ET")));
  // Reserved here so that page 2's dictionary is written before the filler.
  const second = pb.reserve();
  pb.stream("", Buffer.alloc(6 << 20, 0x20));
  pb.set(second, pageDict(pb.stream("", "BT /F1 12 Tf 20 50 Td (Page 2) Tj ET")));
  pb.stream("", Buffer.alloc(1 << 20, 0x20));
  pb.set(root, `<< /Type /Pages /Kids [${first} 0 R ${second} 0 R] /Count 2 >>`);
  const path = join(mkdtempSync(join(tmpdir(), "korvia-engine-")), "far.pdf");
  writeFileSync(path, pb.build(pb.add(`<< /Type /Catalog /Pages ${root} 0 R >>`)));
  return path;
}

/** How a two-page file ("Page 1", "Page 2") writes its cross-reference data. */
export type XRefForm = "short lines" | "update" | "hybrid";

/**
 * A two-page file whose cross-reference data is written in one of the forms a strict reading of
 * 20-byte table lines does not cover alone: lines of 19 bytes; an incremental update whose own
 * table (with /Prev) replaces page 1's content with "Updated 1"; a table that leaves page 2's
 * content to the cross-reference stream named by /XRefStm.
 */
export function xrefFormFile(form: XRefForm): string {
  const pb = new PdfBuilder();
  const root = pb.reserve();
  const font = pb.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  const contents = [1, 2].map((n) => pb.stream("", `BT /F1 12 Tf 20 50 Td (Page ${n}) Tj ET`));
  const pages = contents.map((c) =>
    pb.add(
      `<< /Type /Page /Parent ${root} 0 R /MediaBox [0 0 200 100] /Resources << /Font << /F1 ${font} 0 R >> >> /Contents ${c} 0 R >>`,
    ),
  );
  pb.set(root, `<< /Type /Pages /Kids [${pages.map((p) => `${p} 0 R`).join(" ")}] /Count 2 >>`);
  const catalog = pb.add(`<< /Type /Catalog /Pages ${root} 0 R >>`);
  let text = pb.build(catalog).toString("latin1");
  const size = catalog + 1;
  const line = (offset: number) => `${String(offset).padStart(10, "0")} 00000 n \n`;
  if (form === "short lines") text = text.replace(/^(\d{10} \d{5} [nf]) \n/gm, "$1\n");
  if (form === "update") {
    const prev = Number(/startxref\n(\d+)/.exec(text)![1]);
    const objAt = text.length;
    text += `${contents[0]} 0 obj\n<< /Length 39 >>\nstream\nBT /F1 12 Tf 20 50 Td (Updated 1) Tj ET\nendstream\nendobj\n`;
    const xrefAt = text.length;
    text +=
      `xref\n0 1\n0000000000 65535 f \n${contents[0]} 1\n${line(objAt)}` +
      `trailer\n<< /Size ${size} /Root ${catalog} 0 R /Prev ${prev} >>\nstartxref\n${xrefAt}\n%%EOF\n`;
  }
  if (form === "hybrid") {
    const offsets = Array.from({ length: size - 1 }, (_, i) => text.indexOf(`\n${i + 1} 0 obj\n`) + 1);
    const hidden = contents[1];
    text = text.slice(0, text.indexOf("xref\n"));
    const streamAt = text.length;
    const off = offsets[hidden - 1];
    const entry = String.fromCharCode(1, (off >>> 24) & 255, (off >>> 16) & 255, (off >>> 8) & 255, off & 255, 0, 0);
    text += `${size} 0 obj\n<< /Type /XRef /Size ${size + 1} /W [1 4 2] /Index [${hidden} 1] /Length 7 >>\nstream\n${entry}\nendstream\nendobj\n`;
    const xrefAt = text.length;
    offsets.push(streamAt);
    const run = (from: number, to: number) => `${from} ${to - from}\n${offsets.slice(from - 1, to - 1).map(line).join("")}`;
    text +=
      `xref\n0 1\n0000000000 65535 f \n${run(1, hidden)}${run(hidden + 1, size + 1)}` +
      `trailer\n<< /Size ${size + 1} /Root ${catalog} 0 R /XRefStm ${streamAt} >>\nstartxref\n${xrefAt}\n%%EOF\n`;
  }
  const path = join(mkdtempSync(join(tmpdir(), "korvia-engine-")), `xref-${form.replace(" ", "-")}.pdf`);
  writeFileSync(path, Buffer.from(text, "latin1"));
  return path;
}

/** How a damaged or unusual copy of an n-page document from manyPageFile differs from it. */
export type ManyPageDamage = "page 1 offset wrong" | "short table line" | "kids with a comment" | "count one short";

/**
 * A copy of an n-page document (each page "Page k of n") with one damage: the table entry of page
 * 1's dictionary pointing into the header; one table line a byte short (the reading of the table
 * line by line then fails); a comment ended by a line break between the root's first two kids; the
 * root's /Count one below its number of kids.
 */
export function damagedManyPageFile(n: number, damage: ManyPageDamage): string {
  let text = readFileSync(manyPageFile(n)).toString("latin1");
  const table = text.lastIndexOf("\nxref\n") + 1;
  // Entry lines start after "xref\n0 <size>\n"; the generator numbers the root 1 and page 1 2.
  const entries = text.indexOf("\n", text.indexOf("\n", table) + 1) + 1;
  const line = (num: number) => entries + 20 * num;
  if (damage === "page 1 offset wrong") text = `${text.slice(0, line(2))}0000000005${text.slice(line(2) + 10)}`;
  if (damage === "short table line") text = `${text.slice(0, line(1000) + 18)}${text.slice(line(1000) + 19)}`;
  // Of the same length, so every offset in the table stays right.
  if (damage === "kids with a comment") text = text.replace("/Type /Pages /Kids [2 0 R 3 0 R", "/Type/Pages /Kids [2 0 R%\r3 0 R");
  if (damage === "count one short") text = text.replace(`/Count ${n} `, `/Count ${n - 1} `);
  const path = join(mkdtempSync(join(tmpdir(), "korvia-engine-")), "damaged.pdf");
  writeFileSync(path, Buffer.from(text, "latin1"));
  return path;
}

/** A kid of the root: page n, or a node holding the pages listed, under its own /Count. */
export type Kid = number | { readonly node: readonly number[] };

/** A file whose root page node has the kids given and the /Count given; each page shows "Page n". */
export function pageTreeFile(kids: readonly Kid[], count: number): string {
  const pb = new PdfBuilder();
  const root = pb.reserve();
  const font = pb.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  const page = (n: number, parent: number) =>
    pb.add(
      `<< /Type /Page /Parent ${parent} 0 R /MediaBox [0 0 200 100] /Resources << /Font << /F1 ${font} 0 R >> >> ` +
        `/Contents ${pb.stream("", `BT /F1 12 Tf 20 50 Td (Page ${n}) Tj ET`)} 0 R >>`,
    );
  const refs = kids.map((kid) => {
    if (typeof kid === "number") return page(kid, root);
    const node = pb.reserve();
    const pages = kid.node.map((n) => `${page(n, node)} 0 R`);
    pb.set(node, `<< /Type /Pages /Parent ${root} 0 R /Kids [${pages.join(" ")}] /Count ${kid.node.length} >>`);
    return node;
  });
  pb.set(root, `<< /Type /Pages /Kids [${refs.map((r) => `${r} 0 R`).join(" ")}] /Count ${count} >>`);
  const path = join(mkdtempSync(join(tmpdir(), "korvia-engine-")), "tree.pdf");
  writeFileSync(path, pb.build(pb.add(`<< /Type /Catalog /Pages ${root} 0 R >>`)));
  return path;
}
