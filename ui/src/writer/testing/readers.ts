// Independent readers of written files: qpdf, poppler's tools and mutool, run on a temporary copy.
import { execFileSync, spawnSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

export interface Written {
  readonly path: string;
  /** qpdf --check's exit status and output. */
  qpdfCheck(): { status: number; output: string };
  pageCount(): number;
  /** Width × height in points of each page as pdfinfo reports them (after rotation: "rot"). */
  pageSizes(): { w: number; h: number; rot: number }[];
  text(page: number): string;
  /**
   * mutool's view of an object ("trailer", an object number, or a path like "pages/1/Annots/2",
   * indices from 1) on one line, arrays written as [a b c].
   */
  show(what: string): string;
  /** The file uncompressed and without object streams, as text. */
  plain(): string;
  /** qpdf's JSON of the file. */
  json(): QpdfJson;
  cleanup(): void;
}

export interface QpdfJson {
  readonly qpdf: [Record<string, unknown>, Record<string, { value?: unknown; stream?: { dict: Record<string, unknown> } }>];
}

export function written(bytes: Uint8Array): Written {
  const dir = mkdtempSync(join(tmpdir(), "writer-"));
  const path = join(dir, "out.pdf");
  writeFileSync(path, bytes);
  const run = (cmd: string, args: string[]) => execFileSync(cmd, args, { encoding: "utf8", maxBuffer: 1 << 28 });
  return {
    path,
    qpdfCheck() {
      const r = spawnSync("qpdf", ["--check", path], { encoding: "utf8" });
      return { status: r.status ?? -1, output: `${r.stdout}${r.stderr}` };
    },
    pageCount() {
      return Number(/Pages:\s+(\d+)/.exec(run("pdfinfo", [path]))?.[1]);
    },
    pageSizes() {
      const out = run("pdfinfo", ["-f", "1", "-l", "10000", path]);
      return [...out.matchAll(/Page\s+\d+ size:\s+([\d.]+) x ([\d.]+) pts.*\nPage\s+\d+ rot:\s+(\d+)/g)].map((m) => ({
        w: Number(m[1]),
        h: Number(m[2]),
        rot: Number(m[3]),
      }));
    },
    text(page) {
      return run("pdftotext", ["-f", String(page), "-l", String(page), "-layout", path, "-"]).trim();
    },
    show(what) {
      return run("mutool", ["show", path, what]).replace(/\s+/g, " ").replace(/\[ /g, "[").replace(/ \]/g, "]").trim();
    },
    plain() {
      const r = spawnSync("qpdf", ["--qdf", "--object-streams=disable", path, "-"], { encoding: "latin1", maxBuffer: 1 << 28 });
      return r.stdout;
    },
    json() {
      const r = spawnSync("qpdf", ["--json=2", "--json-stream-data=none", path], { encoding: "utf8", maxBuffer: 1 << 28 });
      // Status 3: warnings only, such as widgets of an inserted file that no form lists.
      if (r.status !== 0 && r.status !== 3) throw new Error(`qpdf --json failed: ${r.stderr}`);
      return JSON.parse(r.stdout) as QpdfJson;
    },
    cleanup() {
      rmSync(dir, { recursive: true, force: true });
    },
  };
}
