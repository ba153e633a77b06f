// TeX to HTML with KaTeX. Notes come from others, so `trust` stays off
// (no \href, \includegraphics or raw HTML), and parse errors are drawn in
// place instead of thrown.

import katex from "katex";
import "katex/dist/katex.min.css";
import { escapeText } from "./markup";

export function renderTex(tex: string): string {
  try {
    return katex.renderToString(tex, { output: "html", throwOnError: false, trust: false, strict: "ignore" });
  } catch {
    return escapeText(tex);
  }
}
