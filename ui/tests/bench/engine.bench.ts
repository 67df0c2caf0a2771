// The document engine in the real program: open to first page for a 1-page file and for a
// 2000-page file of the same page, bytes read before that first page, and text extraction of all
// 2000 pages. Files open as a later launch does (open-files), each copy under a fresh path. With
// KORVIA_EXE_OTHER, another build (an older one, say) opens the same files in the same rounds,
// turn about with this one, so both meet the same load on the machine.

import { statSync } from "node:fs";
import { afterAll, beforeAll, it } from "vitest";
import { startBenchApp, type BenchApp } from "./app";
import { distinctCopy, WorkFolder, writeManyPagePdf } from "./files";
import { armProbes, closeTabAndSettle, waitFirstPage } from "./probes";
import { median, report } from "./report";
import { closeSearch, searchFor } from "./search";

const PAGES = 2000;
const RUNS = Number(process.env.RUNS ?? 5);
// EXTRACTION_RUNS=0 measures the opening alone.
const EXTRACTION_RUNS = Number(process.env.EXTRACTION_RUNS ?? Math.max(1, Math.min(RUNS, 3)));
const MiB = 1 << 20;
// No page of the generated file holds it, so the search reads every page's text and stops.
const ABSENT_WORD = "quixotic";

const OTHER_EXE = process.env.KORVIA_EXE_OTHER;

/**
 * The UI's marks on the way from open-files to the picture on screen, in the order they are
 * reached; each phase runs from the step before it ("open-files" first) to its own.
 */
const STEPS = [
  "open-start",
  "transport-ready",
  "document-loaded",
  "page1-loaded",
  "tab-ready",
  "view-laid-out",
  "draw-start",
  "draw-rendered",
  "page-drawn",
  "shown",
] as const;
type Step = (typeof STEPS)[number];
type Phases = Partial<Record<Step, number>>;

/** Each step's time since the step before it; a step not marked in this open is left out. */
function phasesOf(openAt: number, drawnAt: number, marks: Record<string, number>): Phases {
  const at: Record<string, number> = { ...marks, shown: drawnAt };
  const phases: Phases = {};
  let before = openAt;
  for (const step of STEPS) {
    if (at[step] === undefined) continue;
    phases[step] = at[step] - before;
    before = at[step];
  }
  return phases;
}

/** Per-phase medians of both files, the 1-page figure beside the 2000-page one. */
function reportPhases(label: string, one: readonly Phases[], many: readonly Phases[]): void {
  let from = "open-files";
  for (const step of STEPS) {
    const manySamples = many.flatMap((phases) => phases[step] ?? []);
    const oneSamples = one.flatMap((phases) => phases[step] ?? []);
    if (manySamples.length === 0 && oneSamples.length === 0) continue;
    report({
      name: `engine_phase${label}_${step}_2000p_ms`,
      samples: manySamples,
      beside: { "1-page": median(oneSamples) },
      note: `from ${from}`,
    });
    from = step;
  }
}

let work: WorkFolder;
let app: BenchApp | undefined;
let other: BenchApp | undefined;
let copies = 0;

/** Starts a build; the first document of a run also starts the engine's worker and is not measured. */
async function startWarm(exe?: string): Promise<BenchApp> {
  const warm = copyOf("one.pdf");
  const started = await startBenchApp({ args: [warm], ...(exe === undefined ? {} : { exe }) });
  await waitFirstPage(started, warm);
  await closeTabAndSettle(started);
  return started;
}

beforeAll(async () => {
  work = new WorkFolder();
  writeManyPagePdf(work.file("one.pdf"), 1);
  writeManyPagePdf(work.file("many.pdf"), PAGES);
  app = await startWarm();
  if (OTHER_EXE) other = await startWarm(OTHER_EXE);
});

afterAll(async () => {
  await app?.close();
  await other?.close();
  work?.remove();
});

function copyOf(name: string): string {
  const path = work.file(`${++copies}-${name}`);
  // Distinct content, so no copy finds the text of an earlier one kept.
  distinctCopy(work.file(name), path, `copy ${copies}`);
  return path;
}

async function openAndDraw(
  name: string,
  into: BenchApp = app!,
): Promise<{ ms: number; bytes: number; path: string; phases: Phases }> {
  const path = copyOf(name);
  await armProbes(into);
  const launch = await into.launchSecond([path], work.path);
  if (launch.code !== 0) throw new Error(`the later launch with ${path} ended with ${launch.code}: ${launch.stderr}`);
  const first = await waitFirstPage(into, path);
  if (first.openAt === null) throw new Error("the UI never received open-files");
  return {
    ms: first.drawnAt - first.openAt,
    bytes: first.bytesBefore,
    path,
    phases: phasesOf(first.openAt, first.drawnAt, first.marks),
  };
}

it("opens, draws and extracts text", async () => {
  const one: number[] = [];
  const many: number[] = [];
  const bytes: number[] = [];
  const otherOne: number[] = [];
  const otherMany: number[] = [];
  const phases = { one: [] as Phases[], many: [] as Phases[], otherOne: [] as Phases[], otherMany: [] as Phases[] };
  for (let run = 0; run < RUNS; run++) {
    // Alternating the order keeps whatever the first open of a pair pays from biasing one side.
    const order = run % 2 ? ["many.pdf", "one.pdf"] : ["one.pdf", "many.pdf"];
    const builds = other ? (run % 2 ? [other, app!] : [app!, other]) : [app!];
    for (const build of builds) {
      for (const name of order) {
        const opened = await openAndDraw(name, build);
        const key =
          build === other ? (name === "one.pdf" ? "otherOne" : "otherMany") : name === "one.pdf" ? "one" : "many";
        phases[key].push(opened.phases);
        if (build === other) (name === "one.pdf" ? otherOne : otherMany).push(opened.ms);
        else if (name === "one.pdf") one.push(opened.ms);
        else {
          many.push(opened.ms);
          bytes.push(opened.bytes / MiB);
        }
        // Each open is measured alone: a document left open would go on reading its text on the
        // shared engine worker while the next one opens.
        await closeTabAndSettle(build);
      }
    }
  }
  if (other) {
    reportPhases("_other", phases.otherOne, phases.otherMany);
    report({ name: "engine_first_page_1p_other_ms", samples: otherOne, note: OTHER_EXE });
    report({
      name: "engine_first_page_2000p_other_ms",
      samples: otherMany,
      beside: { "1-page": median(otherOne) },
      note: `${OTHER_EXE}; ratio ${(median(otherMany) / median(otherOne)).toFixed(2)}`,
    });
  }
  reportPhases("", phases.one, phases.many);
  const oneMedian = median(one);
  report({ name: "engine_first_page_1p_ms", samples: one });
  report({
    name: "engine_first_page_2000p_ms",
    samples: many,
    beside: { "1-page": oneMedian },
    target: { compare: "<=", limit: oneMedian * 1.2, basis: "1.2x 1-page" },
  });
  report({
    name: "engine_bytes_before_first_page_MiB",
    samples: bytes,
    digits: 3,
    beside: { "file size": statSync(work.file("many.pdf")).size / MiB },
    target: { compare: "<=", limit: 2 },
  });

  // Text of every page, through the application: a search for a word on no page reads them all.
  const speeds: number[] = [];
  for (let run = 0; run < EXTRACTION_RUNS; run++) {
    await openAndDraw("many.pdf");
    const timing = await searchFor(app!, ABSENT_WORD);
    if (timing.count !== "No results") throw new Error(`the search answered "${timing.count}"`);
    speeds.push(PAGES / (timing.wholeMs / 1000));
    await closeSearch(app!);
  }
  if (EXTRACTION_RUNS === 0) return;
  report({
    name: "engine_text_extraction_pages_per_s",
    samples: speeds,
    target: { compare: ">=", limit: 300 },
    note: `search for a word on none of ${PAGES} pages as soon as page 1 is drawn, fresh file each run`,
  });
});
