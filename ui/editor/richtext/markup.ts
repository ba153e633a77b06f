// Blocks to the editable markup of a text window. The same markup goes into
// innerHTML of the static renderer and the print page, and notes arrive from
// other people (sync, shared folders, imports), so every attribute value is
// escaped and style values that could leave their declaration are left out.

import type { Block, Paragraph, Run, TableBlock } from "../model";
import { renderTex } from "./math";

export const BULLET_GLYPHS: Readonly<Record<string, string>> = {
  disc: "•",
  circle: "◦",
  square: "▪",
  dash: "–",
  arrow: "➤",
};
export const INDENT_STEP = 22;
export const MAX_INDENT = 8;
export const DEFAULT_COLUMN_WIDTH = 120;
export const MIN_COLUMN_WIDTH = 40;
export const MARK_HIGHLIGHT = "#ffe066";
export const EMPTY_PARAGRAPH = '<div class="p" data-indent="0"><br></div>';

const ALIGNS = new Set(["left", "right", "center", "justify", "start", "end"]);

export function glyphOf(bullet: string): string {
  return BULLET_GLYPHS[bullet] ?? "•";
}

/** Text content: &, <, > and no-break spaces. */
export function escapeText(s: string): string {
  return s
    .replace(/&/g, "&amp;")
    .replace(/</g, "&lt;")
    .replace(/>/g, "&gt;")
    .replace(/\u00a0/g, "&nbsp;");
}

/** An attribute value inside double quotes. */
export function escapeAttr(s: string): string {
  return escapeText(s).replace(/"/g, "&quot;").replace(/'/g, "&#39;");
}

/**
 * A value that may stand in a style declaration: nothing that ends the
 * declaration or the attribute, opens a block, escapes or loads a URL.
 */
export function safeStyleValue(v: unknown): string | null {
  if (typeof v !== "string" && typeof v !== "number") return null;
  const s = String(v).trim();
  if (!s || /[;{}\\"'<>]/.test(s) || /url\s*\(/i.test(s) || /expression\s*\(/i.test(s)) return null;
  return s;
}

function finiteSize(v: unknown): number | null {
  return typeof v === "number" && Number.isFinite(v) && v > 0 ? v : null;
}

/** The style text of a run: colour, highlight, size, font, in that order. */
export function runStyle(run: Run): string {
  let s = "";
  const color = safeStyleValue(run.color);
  if (color) s += `color:${color};`;
  const hl = safeStyleValue(run.hl);
  if (hl) s += `background-color:${hl};`;
  const size = finiteSize(run.size);
  if (size !== null) s += `font-size:${size}pt;`;
  const font = safeStyleValue(run.font);
  if (font) s += `font-family:${font};`;
  return s;
}

const FLAG_TAGS = ["sub", "sup", "s", "u", "i", "b"] as const;

function wrapFlags(inner: string, run: Run): string {
  let out = inner;
  for (const tag of FLAG_TAGS) if (run[tag] === true) out = `<${tag}>${out}</${tag}>`;
  return out;
}

/** A math span for TeX with an optional style text. */
export function mathSpanMarkup(tex: string, style = ""): string {
  const blank = !tex.trim();
  const body = blank ? '<span class="math-placeholder">ƒx</span>' : renderTex(tex);
  const styleAttr = style ? ` style="${escapeAttr(style)}"` : "";
  return `<span class="tn-math${blank ? " empty" : ""}" contenteditable="false"${styleAttr} data-tex="${escapeAttr(tex)}">${body}</span>`;
}

export function runMarkup(run: Run): string {
  const style = runStyle(run);
  if (run.math === true) {
    const span = wrapFlags(mathSpanMarkup(typeof run.text === "string" ? run.text : "", style), run);
    return style && (run.u === true || run.s === true) ? `<span style="${escapeAttr(style)}">${span}</span>` : span;
  }
  const text = typeof run.text === "string" ? run.text : "";
  if (!text) return "";
  const inner = wrapFlags(escapeText(text), run);
  return style ? `<span style="${escapeAttr(style)}">${inner}</span>` : inner;
}

function indentOf(p: Paragraph): number {
  const n = typeof p.indent === "number" && Number.isFinite(p.indent) ? Math.trunc(p.indent) : 0;
  return Math.max(0, Math.min(MAX_INDENT, n));
}

export function paragraphMarkup(p: Paragraph): string {
  const indent = indentOf(p);
  let attrs = ` class="p" data-indent="${indent}"`;
  if (typeof p.bullet === "string" && p.bullet)
    attrs += ` data-bullet="${escapeAttr(p.bullet)}" data-glyph="${escapeAttr(glyphOf(p.bullet))}"`;
  const styles: string[] = [];
  if (indent > 0) styles.push(`padding-left:${indent * INDENT_STEP}px`);
  if (typeof p.align === "string" && p.align !== "left" && ALIGNS.has(p.align)) styles.push(`text-align:${p.align}`);
  if (styles.length) attrs += ` style="${styles.join(";")}"`;
  const runs = (Array.isArray(p.runs) ? p.runs : []).map(runMarkup).join("");
  return `<div${attrs}>${runs || "<br>"}</div>`;
}

function columnWidth(w: unknown): number {
  return typeof w === "number" && Number.isFinite(w) && w > 0 ? w : DEFAULT_COLUMN_WIDTH;
}

export function tableMarkup(t: TableBlock): string {
  const widths = Array.isArray(t.col_widths) ? t.col_widths : [];
  const total = Math.round(widths.reduce((sum: number, w) => sum + columnWidth(w), 0));
  const cols = widths.map((w) => `<col style="width:${Math.round(columnWidth(w))}px">`).join("");
  const rows = (Array.isArray(t.rows) ? t.rows : [])
    .map((row) => {
      const cells = (Array.isArray(row?.cells) ? row.cells : [])
        .map((cell) => {
          const paras = Array.isArray(cell?.blocks) ? cell.blocks : [];
          return `<td contenteditable="true">${paras.length ? paras.map(paragraphMarkup).join("") : EMPTY_PARAGRAPH}</td>`;
        })
        .join("");
      return `<tr>${cells}</tr>`;
    })
    .join("");
  const borders = t.borders === false ? "false" : "true";
  const open = `<table class="tnt" data-borders="${borders}" contenteditable="false" style="width:${total}px">`;
  return `${open}<colgroup>${cols}</colgroup><tbody>${rows}</tbody></table>`;
}

/** The markup of a window's blocks; an empty list is the empty paragraph. */
export function blocksToMarkup(blocks: readonly Block[] | undefined): string {
  const list = Array.isArray(blocks) ? blocks : [];
  if (list.length === 0) return EMPTY_PARAGRAPH;
  return list
    .map((b) => (b?.kind === "table" ? tableMarkup(b as TableBlock) : paragraphMarkup(b as Paragraph)))
    .join("");
}

/** Plain text: paragraphs' runs joined; table rows by line, cells by " | ". */
export function plainText(blocks: readonly Block[] | undefined): string {
  const para = (p: Paragraph) =>
    (Array.isArray(p.runs) ? p.runs : []).map((r) => (typeof r.text === "string" ? r.text : "")).join("");
  return (Array.isArray(blocks) ? blocks : [])
    .map((b) =>
      b.kind === "table"
        ? (b as TableBlock).rows.map((row) => row.cells.map((c) => c.blocks.map(para).join(" ")).join(" | ")).join("\n")
        : para(b as Paragraph),
    )
    .join("\n");
}
