import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";
import { resolve } from "node:path";
import { pdfWasmFiles } from "./editor/pdf/wasmFiles";

// The built pages are compiled into the executable and served from its own
// scheme, so every asset path is absolute from the scheme's root.
export default defineConfig({
  root: __dirname,
  base: "/",
  plugins: [react(), pdfWasmFiles(resolve(__dirname, "node_modules/pdfjs-dist"))],
  build: {
    outDir: "dist",
    emptyOutDir: true,
    assetsInlineLimit: 0,
    // Inline module preload polyfills would need an inline-script hash.
    modulePreload: { polyfill: false },
    // The editor's test page ships beside the app as a second page that
    // nothing links to; end-to-end tests open it at /editor/harness/.
    rolldownOptions: {
      input: {
        main: resolve(__dirname, "index.html"),
        harness: resolve(__dirname, "editor/harness/index.html"),
        settingsHarness: resolve(__dirname, "settings/harness/index.html"),
      },
    },
  },
  test: {
    include: ["**/*.test.{ts,tsx}"],
    exclude: ["node_modules/**", "dist/**", "e2e/**"],
    environment: "node",
  },
});
