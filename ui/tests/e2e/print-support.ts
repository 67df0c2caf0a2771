// A private print system for the printing end-to-end tests: a cupsd on its own socket with its own
// configuration and one cups-pdf queue (the default printer), which writes every job it receives
// as a PDF file. The same arrangement as the host's printing tests, for the real program.
import { execFileSync, spawn, spawnSync, type ChildProcess } from "node:child_process";
import { once } from "node:events";
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { PDFDocument, StandardFonts, rgb } from "pdf-lib";
import { waitFor } from "./harness";

const CUPSD = "/usr/sbin/cupsd";
const CUPS_PDF_BACKEND = "/usr/lib/cups/backend/cups-pdf";
const CUPS_PDF_DRIVER = "/usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd";

export interface PrivateCups {
  readonly queue: string;
  /** Environment that points CUPS clients (the program, lp, lpstat) at this cupsd. */
  readonly env: Record<string, string>;
  /** Ids of the queue's jobs, finished or not. */
  jobs(): string[];
  /** Ids of the queue's jobs that have not ended yet (pending, held or processing). */
  unfinishedJobs(): string[];
  /** The PDF files the queue has written so far. */
  writtenFiles(): string[];
  /** Waits until the queue has `count` jobs and every one has ended; answers the PDF files written. */
  printedFiles(count: number, timeoutMs?: number): Promise<string[]>;
  stop(): Promise<void>;
}

/** Why a private print system cannot run here, or null when it can. */
export function cupsMissing(): string | null {
  for (const path of [CUPSD, CUPS_PDF_BACKEND, CUPS_PDF_DRIVER]) {
    if (!existsSync(path)) return `${path} is not installed (tools/install-deps.sh)`;
  }
  return null;
}

export async function startPrivateCups(): Promise<PrivateCups> {
  const dir = mkdtempSync(join(tmpdir(), "korvia-e2e-cups-"));
  chmodSync(dir, 0o755);
  for (const sub of ["conf", "cache", "state", "log", "spool", "spool/tmp", "out"]) {
    mkdirSync(join(dir, sub), { recursive: true });
    chmodSync(join(dir, sub), 0o777);
  }
  const queue = `korvia_e2e_${process.pid}`;
  const socket = join(dir, "cups.sock");
  const out = join(dir, "out");
  writeFileSync(
    join(dir, "conf/cupsd.conf"),
    `Listen ${socket}\nLogLevel warn\nWebInterface No\nBrowsing No\n` +
      "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n" +
      "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n",
  );
  writeFileSync(
    join(dir, "conf/cups-files.conf"),
    [
      `ServerRoot ${join(dir, "conf")}`,
      `CacheDir ${join(dir, "cache")}`,
      `StateDir ${join(dir, "state")}`,
      `RequestRoot ${join(dir, "spool")}`,
      `TempDir ${join(dir, "spool/tmp")}`,
      `AccessLog ${join(dir, "log/access_log")}`,
      `ErrorLog ${join(dir, "log/error_log")}`,
      `PageLog ${join(dir, "log/page_log")}`,
      "SystemGroup root",
      "",
    ].join("\n"),
  );
  // cups-pdf reads its settings only from /etc/cups, per queue: this file serves this queue alone.
  const queueConf = `/etc/cups/cups-pdf-${queue}.conf`;
  writeFileSync(queueConf, `Out ${out}\nAnonDirName ${out}\n`);

  const env = { ...(process.env as Record<string, string>), CUPS_SERVER: socket };
  let cupsd: ChildProcess | null = spawn(
    CUPSD,
    ["-f", "-c", join(dir, "conf/cupsd.conf"), "-s", join(dir, "conf/cups-files.conf")],
    { env, stdio: "ignore" },
  );
  const stop = async (): Promise<void> => {
    const running = cupsd;
    cupsd = null;
    if (running && running.exitCode === null && running.signalCode === null) {
      const exited = once(running, "exit");
      running.kill("SIGTERM");
      await exited;
    }
    rmSync(queueConf, { force: true });
    rmSync(dir, { recursive: true, force: true });
  };
  const run = (cmd: string, args: string[]) => spawnSync(cmd, args, { env, encoding: "utf8" });
  try {
    await waitFor(async () => run("lpstat", ["-r"]).stdout.includes("is running"), "cupsd", 30000);
    const device = ["-p", queue, "-E", "-v", `cups-pdf:/${queue}`, "-P", CUPS_PDF_DRIVER];
    execFileSync("lpadmin", [...device, "-o", "media-default=iso_a4_210x297mm"], { env });
    execFileSync("lpadmin", ["-d", queue], { env });
  } catch (err) {
    await stop();
    throw err;
  }

  // `lpstat -W all -o` lists every job ("queue-id user size date"); -W not-completed the unfinished.
  const jobIds = (which: string) =>
    run("lpstat", ["-W", which, "-o", queue])
      .stdout.split("\n")
      .filter((line) => line.startsWith(`${queue}-`));
  const writtenFiles = () =>
    readdirSync(out)
      .filter((name) => name.endsWith(".pdf"))
      .sort()
      .map((name) => join(out, name));
  return {
    queue,
    env: { CUPS_SERVER: socket },
    jobs() {
      return jobIds("all").map((line) => line.split(/\s+/)[0]!);
    },
    unfinishedJobs() {
      return jobIds("not-completed").map((line) => line.split(/\s+/)[0]!);
    },
    writtenFiles,
    async printedFiles(count, timeoutMs = 120000) {
      try {
        await waitFor(
          async () => jobIds("all").length >= count && jobIds("not-completed").length === 0,
          `${count} finished print job(s)`,
          timeoutMs,
        );
      } catch (err) {
        const jobs = run("lpstat", ["-l", "-W", "all", "-o", queue]).stdout;
        const log = spawnSync("tail", ["-n", "20", join(dir, "log/error_log")], { encoding: "utf8" }).stdout;
        throw new Error(`${(err as Error).message}\njobs:\n${jobs}\ncupsd log:\n${log}`);
      }
      return writtenFiles();
    },
    stop,
  };
}

/**
 * Writes a PDF whose page n shows "Page n" and n black bars down its left side: the print pipeline
 * may turn text into outlines, the bars still tell the pages apart.
 */
export async function writeBarredPdf(path: string, count: number): Promise<void> {
  const pdf = await PDFDocument.create();
  const font = await pdf.embedFont(StandardFonts.Helvetica);
  for (let n = 1; n <= count; n++) {
    const page = pdf.addPage([612, 792]);
    for (let bar = 0; bar < n; bar++) {
      page.drawRectangle({ x: 72, y: 792 - 220 - bar * 40, width: 144, height: 20, color: rgb(0, 0, 0) });
    }
    page.drawText(`Page ${n}`, { x: 330, y: 680, size: 24, font, color: rgb(0.75, 0.75, 0.75) });
  }
  writeFileSync(path, await pdf.save());
}

/** The number of bars on each sheet of a printed file: runs of rows holding dark pixels at 50 dpi. */
export function barsPerSheet(pdf: string): number[] {
  const pages = Number(/Pages:\s+(\d+)/.exec(execFileSync("pdfinfo", [pdf], { encoding: "utf8" }))?.[1]);
  const counts: number[] = [];
  for (let page = 1; page <= pages; page++) {
    const image = execFileSync("pdftoppm", ["-q", "-gray", "-r", "50", "-f", String(page), "-l", String(page), pdf]);
    const header = /^P5\s+(\d+)\s+(\d+)\s+(\d+)\s/.exec(image.subarray(0, 64).toString("latin1"));
    if (!header) throw new Error(`pdftoppm gave no picture of sheet ${page} of ${pdf}`);
    const [width, height] = [Number(header[1]), Number(header[2])];
    const pixels = image.subarray(header[0].length);
    let runs = 0;
    let inside = false;
    for (let y = 0; y < height; y++) {
      const row = pixels.subarray(y * width, (y + 1) * width);
      const ink = row.some((value) => value < 64);
      if (ink && !inside) runs++;
      inside = ink;
    }
    counts.push(runs);
  }
  return counts;
}

/**
 * Writes `count` pages that each draw the same 3000 small squares (one shared form): a small file
 * whose every sheet takes the print worker real work, so a print of it runs long enough to cancel.
 */
export async function writeBusyPdf(path: string, count: number): Promise<void> {
  const source = await PDFDocument.create();
  const grid = source.addPage([612, 792]);
  for (let i = 0; i < 3000; i++) {
    const [x, y] = [36 + (i % 60) * 9, 36 + Math.floor(i / 60) * 9];
    grid.drawRectangle({ x, y, width: 6, height: 6, color: rgb((i % 7) / 7, 0.2, 0.5) });
  }
  const pdf = await PDFDocument.create();
  const [form] = await pdf.embedPdf(source, [0]);
  for (let n = 0; n < count; n++) pdf.addPage([612, 792]).drawPage(form!, { x: 0, y: 0 });
  writeFileSync(path, await pdf.save());
}
