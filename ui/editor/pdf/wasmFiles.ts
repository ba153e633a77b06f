// A build step: pdf.js's WebAssembly decoders, copied from the package into
// pdfjs/wasm/ beside the pages, where the PDF loader points pdf.js.

import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import type { Plugin } from "vite";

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
