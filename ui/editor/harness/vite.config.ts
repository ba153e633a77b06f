import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";

// The editor's test page, built apart from the shipped pages so it never
// enters the release build: `npx vite build -c editor/harness/vite.config.ts`.
export default defineConfig({
  root: import.meta.dirname,
  base: "/harness/",
  plugins: [react()],
  build: {
    outDir: "../../dist-harness",
    emptyOutDir: true,
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
  },
});
