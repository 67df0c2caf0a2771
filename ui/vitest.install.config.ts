import { defineConfig } from "vitest/config";

// Installing and packaging the real program: `make install` into temporary roots, the Debian
// package, and the installed program started on Xvfb. Needs the host built in build/; the update
// test configures and builds its own test build in build-update-test (one full compile the first
// time, then only the files that read the version and update settings).
export default defineConfig({
  test: {
    include: ["tests/install/**/*.test.ts"],
    environment: "node",
    fileParallelism: false,
    // Building and checking the package takes minutes on a loaded two-core machine.
    testTimeout: 600000,
    hookTimeout: 120000,
  },
});
