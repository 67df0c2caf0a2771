import { defineConfig } from "vitest/config";

// Browser tests: a Vite dev server serves the UI sources (and test pages under tests/browser/pages),
// and each test file drives Debian's Chromium through playwright-core.
export default defineConfig({
  test: {
    include: ["tests/browser/**/*.test.ts"],
    globalSetup: ["tests/browser/global-setup.ts"],
    testTimeout: 60_000,
    hookTimeout: 60_000,
    fileParallelism: false,
  },
});
