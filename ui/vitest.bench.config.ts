import { defineConfig } from "vitest/config";

// Benchmarks drive the real executable (build/korvia-viewer, or $KORVIA_EXE) through the end-to-end
// harness. They run one file at a time so their figures do not compete for the machine, and they
// report through tests/bench/report.ts rather than by passing or failing.
export default defineConfig({
  test: {
    include: ["tests/bench/**/*.bench.ts"],
    environment: "node",
    fileParallelism: false,
    testTimeout: 1_800_000,
    hookTimeout: 300_000,
  },
});
