import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";

// The build is embedded in the host executable and served from korvia://localhost/, so every
// asset path stays relative and nothing is fetched from the network.
export default defineConfig({
  base: "./",
  plugins: [react()],
  build: {
    outDir: "dist",
    emptyOutDir: true,
    target: "es2022",
    sourcemap: false,
    chunkSizeWarningLimit: 4096,
  },
  worker: { format: "es" },
  // Pre-bundled up front so the dev server never reloads a page mid-test to add them.
  // harfbuzzjs finds its WebAssembly beside its own module, so it is served as it is, never pre-bundled.
  optimizeDeps: { include: ["react", "react-dom/client", "react/jsx-runtime", "radix-ui"], exclude: ["harfbuzzjs"] },
  server: { port: 5173, strictPort: false },
});
