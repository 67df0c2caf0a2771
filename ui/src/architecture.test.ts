// The UI's layers as a test: engine <- document <- session <- views <- shell. Every import of a
// module under src/ is checked against the rank of its folder, and outside the host adapter the
// host is reached only through host/commands.ts (and host/window.ts for the window).
import { existsSync, readdirSync, readFileSync } from "node:fs";
import { dirname, join, relative, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, test } from "vitest";

const SRC = dirname(fileURLToPath(import.meta.url));

/** Folders by rank; a module may import only from its own folder or ranks at or below its own. */
const RANKS: Readonly<Record<string, number>> = {
  state: 0,
  engine: 1,
  document: 2,
  session: 3,
  // The host adapter is platform I/O: the model below the views never touches it.
  host: 3.5,
  viewer: 4,
  sidebar: 4,
  search: 4,
  markup: 4,
  text: 4,
  signatures: 4,
  writer: 4,
  save: 4,
  print: 4,
  shell: 5,
  "main.tsx": 6,
};

/**
 * Files whose content sits lower than their folder: the records of file annotations, which the
 * engine produces, live with the rest of the markup model.
 */
const FILE_RANKS: Readonly<Record<string, number>> = {
  "markup/types.ts": 1,
  "markup/fileAnnotation.ts": 1,
  // The pure page-markup changes and matrices, which the document model applies.
  "markup/pageMarkup.ts": 1,
  "markup/matrix.ts": 1,
  // A fix-up of the web view's streams that the engine's worker loads too.
  "host/polyfills.ts": 0,
};

function rankOf(file: string): number | undefined {
  return FILE_RANKS[file] ?? RANKS[file.split("/")[0]];
}

/** The problem with one import of `from`, or null (both are file paths relative to src/). */
function importProblem(from: string, target: string): string | null {
  const fromArea = from.split("/")[0];
  const targetArea = target.split("/")[0];
  const fromRank = rankOf(from);
  const targetRank = rankOf(target);
  if (fromRank === undefined) return `${from} is in no known area`;
  // Test support may use the repository's fixture tools.
  if (from.includes("/testing/") && target.startsWith("../../tools/")) return null;
  if (targetRank === undefined) return `${from} imports ${target}, which is in no known area`;
  if (target === "host/bridge.ts" && fromArea !== "host") {
    return `${from} reaches the bridge; use host/commands`;
  }
  if (fromArea === targetArea && FILE_RANKS[from] === undefined) return null;
  if (targetRank > fromRank) return `${from} imports upward: ${target}`;
  return null;
}

function sourceFiles(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) return sourceFiles(path);
    return /\.tsx?$/.test(entry.name) && !/\.test\.tsx?$/.test(entry.name) ? [path] : [];
  });
}

/** The module file an import names: with its extension, or the folder's index. */
function moduleFile(base: string): string {
  const candidates = [base, `${base}.ts`, `${base}.tsx`, join(base, "index.ts")];
  return candidates.find((c) => existsSync(c) && !c.endsWith("/")) ?? base;
}

/** The script modules a module imports (static, dynamic and re-exports), relative to src/. */
function importsOf(path: string): string[] {
  const text = readFileSync(path, "utf8");
  const found = [...text.matchAll(/(?:from|import)\s*\(?\s*"(\.{1,2}\/[^"]+)"/g)].map((m) => m[1]);
  return found
    .filter((spec) => !spec.endsWith(".css"))
    .map((spec) => relative(SRC, moduleFile(resolve(dirname(path), spec))).split("\\").join("/"));
}

describe("import directions", () => {
  test.each([
    ["document/pageOperations.ts", "engine/types.ts", null],
    ["viewer/PageView.tsx", "session/documentSession.ts", null],
    ["shell/actions.ts", "search/commands.ts", null],
    ["engine/types.ts", "markup/types.ts", null],
    ["shell/dropping.ts", "host/commands.ts", null],
    ["document/editableDocument.ts", "session/searchController.ts", "upward"],
    ["engine/documentEngine.ts", "document/search.ts", "upward"],
    ["session/documentSession.ts", "viewer/PageView.tsx", "upward"],
    ["sidebar/Sidebar.tsx", "shell/actions.ts", "upward"],
    ["markup/types.ts", "document/pageRef.ts", "upward"],
    ["markup/fileAnnotation.ts", "markup/tools.ts", "upward"],
    ["document/pageOperations.ts", "host/commands.ts", "upward"],
    ["engine/fileSource.ts", "host/bridge.ts", "bridge"],
    ["shell/dropping.ts", "host/bridge.ts", "bridge"],
    ["writer/testing/fixtures.ts", "../../tools/fixtures/pdfBuilder.mjs", null],
    ["writer/fixtures.ts", "../../tools/fixtures/pdfBuilder.mjs", "no known area"],
  ])("%s -> %s", (from, target, problem) => {
    const found = importProblem(from, target);
    if (problem === null) expect(found).toBeNull();
    else expect(found).toContain(problem);
  });

  test("every module of the UI imports only at or below its layer", () => {
    const problems = sourceFiles(SRC).flatMap((path) => {
      const from = relative(SRC, path).split("\\").join("/");
      return importsOf(path)
        .map((target) => importProblem(from, target))
        .filter((p): p is string => p !== null);
    });
    expect(problems).toEqual([]);
  });
});
