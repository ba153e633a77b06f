import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";
import { readdirSync, readFileSync } from "node:fs";
import { join, resolve } from "node:path";
import type { Plugin } from "vite";

/// The pages Vite builds. The test build (TN_TEST_PAGES=1, which CMake's
/// TN_TEST_PAGES option sets) adds the editor's and the settings' test pages
/// that end-to-end tests open at /editor/harness/ and /settings/harness/;
/// the shipped build carries the application's page alone.
export function pageInputs(testPages: boolean): Record<string, string> {
  const pages: Record<string, string> = { main: resolve(__dirname, "index.html") };
  if (testPages) {
    pages.harness = resolve(__dirname, "editor/harness/index.html");
    pages.settingsHarness = resolve(__dirname, "settings/harness/index.html");
  }
  return pages;
}

/// pdf.js's WebAssembly decoders, copied from the package into pdfjs/wasm/
/// beside the pages, where the PDF loader points pdf.js.
export function pdfWasmFiles(packageFolder: string): Plugin {
  return {
    name: "tessarine-pdf-wasm",
    apply: "build",
    generateBundle() {
      const folder = join(packageFolder, "wasm");
      for (const name of readdirSync(folder)) {
        this.emitFile({ type: "asset", fileName: `pdfjs/wasm/${name}`, source: readFileSync(join(folder, name)) });
      }
    },
  };
}

/// The Moodle site's hosts the front end needs, from the same site file the
/// backend compiles in (TN_MOODLE_SITE, else the shipped one).
export function moodleSiteHosts(file: string): Record<string, string> {
  const site = JSON.parse(readFileSync(file, "utf8")) as Record<string, unknown>;
  const keys = ["moodle_domain", "default_start_address", "university_domain", "federation_domain"];
  return Object.fromEntries(keys.map((key) => [key, String(site[key] ?? "")]));
}

// The built pages are compiled into the executable and served from its own
// scheme, so every asset path is absolute from the scheme's root.
export default defineConfig({
  root: __dirname,
  base: "/",
  plugins: [react(), pdfWasmFiles(resolve(__dirname, "node_modules/pdfjs-dist"))],
  define: {
    // The chat sites' hosts as key=host pairs; empty means the shipped ones.
    __TN_CHAT_SITES__: JSON.stringify(process.env.TN_CHAT_SITES ?? ""),
    __TN_MOODLE_SITE__: JSON.stringify(
      moodleSiteHosts(process.env.TN_MOODLE_SITE || resolve(__dirname, "../config/moodle_site.json")),
    ),
  },
  build: {
    outDir: "dist",
    emptyOutDir: true,
    assetsInlineLimit: 0,
    // Inline module preload polyfills would need an inline-script hash.
    modulePreload: { polyfill: false },
    rolldownOptions: { input: pageInputs(process.env.TN_TEST_PAGES === "1") },
  },
  test: {
    include: ["**/*.test.{ts,tsx}"],
    exclude: ["node_modules/**", "dist/**", "e2e/**"],
    environment: "node",
  },
});
