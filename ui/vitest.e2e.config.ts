import { defineConfig } from "vitest/config";

// End-to-end tests drive the real executable (build/korvia-viewer, or $KORVIA_EXE) through
// WebKitWebDriver. The harness starts its own Xvfb and D-Bus bus per app, so no wrapper is needed.
export default defineConfig({
  test: {
    include: ["tests/e2e/**/*.e2e.test.ts"],
    environment: "node",
    fileParallelism: false,
    testTimeout: 120000,
    hookTimeout: 120000,
  },
});
