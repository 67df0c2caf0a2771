// Search in a 2000-page file, driven through the search bar (Ctrl+F, the word, Enter): time to
// the first match shown, to the whole search, and a second search of another word once the text
// is cached; beside them, pdftotext piped into grep over the same file in the same run.

import { execFileSync } from "node:child_process";
import { copyFileSync } from "node:fs";
import { afterAll, beforeAll, it } from "vitest";
import { startBenchApp, type BenchApp } from "./app";
import { WorkFolder, writeManyPagePdf } from "./files";
import { armProbes, waitFirstPage } from "./probes";
import { median, report } from "./report";
import { closeSearch, searchFor } from "./search";

const PAGES = 2000;
const RUNS = Number(process.env.RUNS ?? 3);
// Every page reads "Page N of 2000": the first word is on each page, the second too.
const FIRST_WORD = "Page";
const SECOND_WORD = "of";

let work: WorkFolder;
let app: BenchApp | undefined;
let copies = 0;

beforeAll(() => {
  work = new WorkFolder();
  writeManyPagePdf(work.file("many.pdf"), PAGES);
});

afterAll(async () => {
  await app?.close();
  work?.remove();
});

function freshCopy(): string {
  const path = work.file(`${++copies}-many.pdf`);
  copyFileSync(work.file("many.pdf"), path);
  return path;
}

/** Opens a fresh copy, so its text is not cached yet: the first on the command line, then as a later launch does. */
async function openFresh(): Promise<void> {
  const path = freshCopy();
  if (!app) {
    app = await startBenchApp({ args: [path] });
  } else {
    await armProbes(app);
    const launch = await app.launchSecond([path], work.path);
    if (launch.code !== 0) throw new Error(`the later launch ended with ${launch.code}: ${launch.stderr}`);
  }
  await waitFirstPage(app, path);
}

function pdftotextGrep(word: string): { ms: number; lines: number } {
  const started = process.hrtime.bigint();
  const out = execFileSync("bash", ["-c", 'pdftotext "$1" - | grep -c -- "$2"', "bash", work.file("many.pdf"), word], {
    encoding: "utf8",
  });
  return { ms: Number(process.hrtime.bigint() - started) / 1e6, lines: Number(out.trim()) };
}

function total(count: string): number {
  const match = count.match(/of (\d+)$/);
  return match ? Number(match[1]) : 0;
}

it("searches a 2000-page file", async () => {
  const firstMatch: number[] = [];
  const whole: number[] = [];
  const second: number[] = [];
  const tool: number[] = [];
  let found = { first: 0, second: 0 };
  let expected = 0;
  for (let run = 0; run < RUNS; run++) {
    await openFresh();
    const first = await searchFor(app!, FIRST_WORD);
    await closeSearch(app!);
    const again = await searchFor(app!, SECOND_WORD);
    await closeSearch(app!);
    if (first.firstMatchMs === null) throw new Error(`no match of "${FIRST_WORD}" was shown`);
    firstMatch.push(first.firstMatchMs);
    whole.push(first.wholeMs);
    second.push(again.wholeMs);
    found = { first: total(first.count), second: total(again.count) };
    const reference = pdftotextGrep(FIRST_WORD);
    tool.push(reference.ms);
    expected = reference.lines;
  }
  const toolMedian = median(tool);
  const wholeMedian = median(whole);
  report({ name: "search_pdftotext_grep_ms", samples: tool, note: `${expected} lines hold "${FIRST_WORD}"` });
  report({
    name: "search_first_match_ms",
    samples: firstMatch,
    target: { compare: "<", limit: 150 },
    note: "from Enter, reading page 1",
  });
  report({
    name: "search_whole_first_ms",
    samples: whole,
    beside: { pdftotext: toolMedian },
    target: { compare: "<=", limit: toolMedian * 4, basis: "4x pdftotext" },
    note: `${found.first} matches of "${FIRST_WORD}"`,
  });
  report({
    name: "search_whole_second_ms",
    samples: second,
    beside: { first: wholeMedian },
    target: { compare: "<=", limit: wholeMedian / 10, basis: "1/10 of first" },
    note: `${found.second} matches of "${SECOND_WORD}", text cached`,
  });
});
