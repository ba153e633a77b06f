import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";

// The built pages are compiled into the executable and served from its own
// scheme, so every asset path is absolute from the scheme's root.
export default defineConfig({
  root: __dirname,
  base: "/",
  plugins: [react()],
  build: {
    outDir: "dist",
    emptyOutDir: true,
    assetsInlineLimit: 0,
    // Inline module preload polyfills would need an inline-script hash.
    modulePreload: { polyfill: false },
  },
  test: {
    include: ["app/**/*.test.{ts,tsx}", "editor/**/*.test.{ts,tsx}", "ask/**/*.test.{ts,tsx}"],
    environment: "node",
  },
});
