// Files the benchmarks open: made in a private temporary folder that remove() deletes.

import { execFileSync } from "node:child_process";
import { randomFillSync } from "node:crypto";
import { appendFileSync, closeSync, copyFileSync, mkdtempSync, openSync, readFileSync, rmSync, writeFileSync, writeSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { gunzipSync } from "node:zlib";
import { repoRoot } from "../e2e/harness";

export class WorkFolder {
  readonly path = mkdtempSync(join(tmpdir(), "korvia-benchmark-"));

  file(name: string): string {
    return join(this.path, name);
  }

  remove(): void {
    rmSync(this.path, { recursive: true, force: true });
  }
}

/**
 * Writes a valid one-page PDF that carries `payloadBytes` of random bytes in a stream no page uses,
 * so a reader opening it touches little of the file while the whole file can be read by range.
 */
export function writePayloadPdf(path: string, payloadBytes: number): number {
  const fd = openSync(path, "w");
  let written = 0;
  const offsets: number[] = [];
  const put = (data: string | Uint8Array): void => {
    const bytes = typeof data === "string" ? Buffer.from(data, "latin1") : data;
    for (let done = 0; done < bytes.length; ) done += writeSync(fd, bytes, done);
    written += bytes.length;
  };
  const object = (body: string): void => {
    offsets.push(written);
    put(`${offsets.length} 0 obj\n${body}\nendobj\n`);
  };
  try {
    put("%PDF-1.7\n%\xe2\xe3\xcf\xd3\n");
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    const content = "BT /F1 24 Tf 72 720 Td (Payload) Tj ET";
    object(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R " +
        "/Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >> >>",
    );
    object(`<< /Length ${content.length} >>\nstream\n${content}\nendstream`);
    offsets.push(written);
    put(`${offsets.length} 0 obj\n<< /Length ${payloadBytes} >>\nstream\n`);
    const chunk = Buffer.allocUnsafe(Math.min(16 << 20, payloadBytes));
    for (let left = payloadBytes; left > 0; ) {
      const part = chunk.subarray(0, Math.min(chunk.length, left));
      randomFillSync(part);
      put(part);
      left -= part.length;
    }
    put("\nendstream\nendobj\n");
    const xref = written;
    put(`xref\n0 ${offsets.length + 1}\n0000000000 65535 f \n`);
    for (const offset of offsets) put(`${String(offset).padStart(10, "0")} 00000 n \n`);
    put(`trailer\n<< /Size ${offsets.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`);
  } finally {
    closeSync(fd);
  }
  return written;
}

/** An n-page document from the fixture generator, each page one line of text. */
export function writeManyPagePdf(path: string, pages: number): void {
  execFileSync("node", [join(repoRoot, "tools/fixtures/generate.mjs"), "--many", String(pages), path]);
}

/**
 * Copies a PDF with a comment line appended after its end, so the copy's content differs from
 * every other copy's and the program keeps nothing from an earlier one. The program knows a file
 * by its first MiB and its size, so beyond 1 MiB only the size tells copies apart: every copy
 * gets a length of its own (tags of the same length would give copies of the same size).
 */
let copiesMade = 0;
export function distinctCopy(from: string, to: string, tag: string): void {
  copyFileSync(from, to);
  copiesMade += 1;
  appendFileSync(to, `%${tag}${" ".repeat(copiesMade)}\n`);
}

/** Real manuals from Debian's documentation packages (see tools/install-deps.sh), when installed. */
export const REAL_MANUALS = [
  { label: "valgrind manual", source: "/usr/share/doc/valgrind/valgrind_manual.pdf.gz", word: "memory" },
  { label: "nettle manual", source: "/usr/share/doc/nettle-dev/nettle.pdf.gz", word: "hash" },
] as const;

/** Unpacks a manual into the work folder; undefined when its package is not installed. */
export function unpackManual(work: WorkFolder, source: string, name: string): string | undefined {
  let packed: Buffer;
  try {
    packed = readFileSync(source);
  } catch {
    return undefined;
  }
  const path = work.file(name);
  writeFileSync(path, source.endsWith(".gz") ? gunzipSync(packed) : packed);
  return path;
}
