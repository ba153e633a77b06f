import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";
import { resolve } from "node:path";
import { pdfWasmFiles } from "./vite.config";

// The print page is a bundle of its own, served by the print server to the
// headless browser from a folder beside the executable: print.html at its
// top, its code, styles, fonts and pdf.js's worker under assets/, and the
// decoders under pdfjs/wasm/. Every address is relative to the page, because
// the print server serves the page under a per-job token, never at its root.
export default defineConfig({
  root: resolve(__dirname, "print"),
  base: "./",
  plugins: [react(), pdfWasmFiles(resolve(__dirname, "node_modules/pdfjs-dist"))],
  build: {
    outDir: resolve(__dirname, "dist-print"),
    emptyOutDir: true,
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
    rolldownOptions: { input: resolve(__dirname, "print/print.html") },
  },
});
