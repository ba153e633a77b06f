// The markup of a text window's content back to blocks: the walk that a
// commit runs. Only attributes the blocks know are read; everything else
// keeps its text alone.

import type { Block, Paragraph, Run, TableBlock } from "../model";
import { DEFAULT_COLUMN_WIDTH, MARK_HIGHLIGHT, MAX_INDENT } from "./markup";

type Attrs = Omit<Run, "text">;

const FONT_SIZES = [8, 10, 12, 14, 18, 24, 36];
const ALIGNS = new Set(["left", "right", "center", "justify", "start", "end"]);

/** "#…" stays; rgb()/rgba() with integer parts becomes hex; else none. */
export function normalizeColor(value: string | null | undefined): string | null {
  const v = (value ?? "").trim();
  if (!v || v === "transparent") return null;
  if (v.startsWith("#")) return v;
  const m = /^rgba?\(\s*(\d+)\s*,\s*(\d+)\s*,\s*(\d+)\s*(?:,\s*([\d.]+)\s*)?\)$/i.exec(v);
  if (!m) return null;
  if (m[4] !== undefined && Number(m[4]) === 0) return null;
  return "#" + [m[1], m[2], m[3]].map((c) => Math.min(255, Number(c)).toString(16).padStart(2, "0")).join("");
}

/** "pt" rounded to 0.1; "px" as 72/96 of it rounded to 0.1; else none. */
export function normalizeSize(value: string | null | undefined): number | null {
  const v = (value ?? "").trim();
  const m = /^(-?[\d.]+)(pt|px)$/i.exec(v);
  if (!m) return null;
  const n = Number(m[1]);
  if (!Number.isFinite(n)) return null;
  const pt = m[2].toLowerCase() === "pt" ? n : (n * 72) / 96;
  return Math.round(pt * 10) / 10;
}

export function firstFamily(value: string | null | undefined): string | null {
  const first = (value ?? "").split(",")[0]?.replace(/["']/g, "").trim();
  return first ? first : null;
}

function isMathSpan(el: Element): boolean {
  return el.tagName === "SPAN" && el.classList.contains("tn-math");
}

function styleOf(el: Element): CSSStyleDeclaration | null {
  return (el as HTMLElement).style ?? null;
}

function elementAttrs(el: Element, inherited: Attrs): Attrs {
  const a: Attrs = { ...inherited };
  switch (el.tagName) {
    case "B":
    case "STRONG":
      a.b = true;
      break;
    case "I":
    case "EM":
      a.i = true;
      break;
    case "U":
      a.u = true;
      break;
    case "S":
    case "STRIKE":
    case "DEL":
      a.s = true;
      break;
    case "SUB":
      a.sub = true;
      break;
    case "SUP":
      a.sup = true;
      break;
    case "MARK":
      if (a.hl === undefined) a.hl = MARK_HIGHLIGHT;
      break;
    case "FONT": {
      const color = el.getAttribute("color");
      if (color) a.color = color.startsWith("#") ? color : (normalizeColor(color) ?? color);
      const face = firstFamily(el.getAttribute("face"));
      if (face) a.font = face;
      const size = Number(el.getAttribute("size"));
      if (a.size === undefined && Number.isInteger(size) && size >= 1 && size <= 7) a.size = FONT_SIZES[size - 1];
      break;
    }
  }
  const st = styleOf(el);
  if (st) {
    const weight = st.fontWeight;
    if (weight === "bold" || Number(weight) >= 600) a.b = true;
    if (st.fontStyle === "italic") a.i = true;
    const deco = st.textDecorationLine || st.textDecoration || "";
    if (deco.includes("underline")) a.u = true;
    if (deco.includes("line-through")) a.s = true;
    const color = normalizeColor(st.color);
    if (color) a.color = color;
    const hl = normalizeColor(st.backgroundColor);
    if (hl) a.hl = hl;
    const size = normalizeSize(st.fontSize);
    if (size !== null) a.size = size;
    const font = firstFamily(st.fontFamily);
    if (font) a.font = font;
  }
  return a;
}

function mathRun(el: Element, inherited: Attrs): Run {
  const a: Attrs = { ...inherited };
  const st = styleOf(el);
  if (st) {
    const color = normalizeColor(st.color);
    if (color) a.color = color;
    const hl = normalizeColor(st.backgroundColor);
    if (hl) a.hl = hl;
    const size = normalizeSize(st.fontSize);
    if (size !== null) a.size = size;
    const font = firstFamily(st.fontFamily);
    if (font) a.font = font;
  }
  return { ...a, math: true, text: el.getAttribute("data-tex") ?? "" };
}

function runsOf(node: Node, inherited: Attrs, out: Run[]): void {
  if (node.nodeType === 3) {
    const text = (node.nodeValue ?? "").replace(/\u200b/g, "");
    if (text) out.push({ ...inherited, text });
    return;
  }
  if (node.nodeType !== 1) return;
  const el = node as Element;
  if (el.tagName === "BR") return;
  if (isMathSpan(el)) {
    out.push(mathRun(el, inherited));
    return;
  }
  const a = elementAttrs(el, inherited);
  for (const child of Array.from(el.childNodes)) runsOf(child, a, out);
}

const MERGE_KEYS = ["b", "i", "u", "s", "sub", "sup", "font", "size", "color", "hl"] as const;

function mergeRuns(runs: Run[]): Run[] {
  const out: Run[] = [];
  for (const r of runs) {
    const prev = out[out.length - 1];
    if (prev && prev.math !== true && r.math !== true && MERGE_KEYS.every((k) => prev[k] === r[k])) {
      out[out.length - 1] = { ...prev, text: prev.text + r.text };
    } else out.push(r);
  }
  return out.length ? out : [{ text: "" }];
}

function paragraph(runs: Run[], indent = 0, bullet: string | null = null, align = "left"): Paragraph {
  return { kind: "p", indent, bullet, align, runs: mergeRuns(runs) };
}

function blockProps(el: Element): { indent: number; bullet: string | null; align: string } {
  const n = parseInt(el.getAttribute("data-indent") ?? "0", 10);
  const indent = Number.isFinite(n) ? Math.max(0, Math.min(MAX_INDENT, n)) : 0;
  const bullet = el.getAttribute("data-bullet") || null;
  const ta = styleOf(el)?.textAlign ?? "";
  return { indent, bullet, align: ALIGNS.has(ta) ? ta : "left" };
}

function paragraphFrom(el: Element, base: Attrs): Paragraph {
  const { indent, bullet, align } = blockProps(el);
  const runs: Run[] = [];
  for (const child of Array.from(el.childNodes)) runsOf(child, base, runs);
  return paragraph(runs, indent, bullet, align);
}

function isBlockEl(el: Element): boolean {
  return el.tagName === "DIV" || el.tagName === "P";
}

function colWidth(col: Element): number {
  const w = (col as HTMLElement).style?.width ?? "";
  const n = parseFloat(w);
  return w && Number.isFinite(n) ? n : DEFAULT_COLUMN_WIDTH;
}

function tableFrom(table: Element, base: Attrs): TableBlock | null {
  const cols = Array.from(table.querySelectorAll("colgroup col"));
  const rows: TableBlock["rows"] = [];
  for (const tr of Array.from(table.querySelectorAll("tr"))) {
    if (tr.closest("table") !== table) continue;
    const cells = Array.from(tr.children).filter((c) => c.tagName === "TD" || c.tagName === "TH");
    if (cells.length === 0) continue;
    rows.push({
      cells: cells.map((cell) => {
        const paras = Array.from(cell.children).filter(isBlockEl);
        if (paras.length) return { blocks: paras.map((p) => paragraphFrom(p, base)) };
        const runs: Run[] = [];
        for (const child of Array.from(cell.childNodes)) runsOf(child, base, runs);
        return { blocks: [paragraph(runs)] };
      }),
    });
  }
  let col_widths = cols.map(colWidth);
  if (cols.length === 0 && rows.length > 0) col_widths = rows[0].cells.map(() => DEFAULT_COLUMN_WIDTH);
  return { kind: "table", col_widths, rows, borders: table.getAttribute("data-borders") !== "false" };
}

function blockWithTable(el: Element, base: Attrs, out: Block[]): void {
  const outer = blockProps(el);
  let group: Node[] = [];
  const emit = () => {
    const kept = group.filter((n) => !(n.nodeType === 3 && !(n.nodeValue ?? "").trim()));
    group = [];
    if (kept.length === 0) return;
    if (kept.length === 1 && kept[0].nodeType === 1 && isBlockEl(kept[0] as Element)) {
      const p = paragraphFrom(kept[0] as Element, base);
      out.push({
        ...p,
        indent: outer.indent !== 0 ? outer.indent : p.indent,
        bullet: outer.bullet ?? p.bullet,
        align: outer.align,
      });
      return;
    }
    const runs: Run[] = [];
    for (const n of kept) runsOf(n, base, runs);
    out.push(paragraph(runs, outer.indent, outer.bullet, outer.align));
  };
  for (const child of Array.from(el.childNodes)) {
    if (child.nodeType === 1 && (child as Element).tagName === "TABLE") {
      emit();
      const t = tableFrom(child as Element, base);
      if (t) out.push(t);
    } else if (child.nodeType === 1 && (child as Element).querySelector("table")) {
      emit();
      if (isBlockEl(child as Element)) blockWithTable(child as Element, base, out);
      else {
        const runs: Run[] = [];
        runsOf(child, base, runs);
        out.push(paragraph(runs));
      }
    } else group.push(child);
  }
  emit();
}

/** The window's base attributes, from the content's own inline style. */
function baseAttrs(content: Element): Attrs {
  const a: Attrs = {};
  const st = styleOf(content);
  if (!st) return a;
  const font = firstFamily(st.fontFamily);
  if (font && font !== "Segoe UI") a.font = font;
  const size = normalizeSize(st.fontSize);
  if (size !== null && size !== 11) a.size = size;
  const color = normalizeColor(st.color);
  if (color) a.color = color;
  return a;
}

/** The blocks of a content element; never empty. */
export function markupToBlocks(content: Element): Block[] {
  const base = baseAttrs(content);
  const out: Block[] = [];
  let pending: Run[] = [];
  const emit = () => {
    if (pending.length) out.push(paragraph(pending));
    pending = [];
  };
  for (const child of Array.from(content.childNodes)) {
    if (child.nodeType === 1) {
      const el = child as Element;
      if (el.tagName === "TABLE") {
        emit();
        const t = tableFrom(el, base);
        if (t) out.push(t);
        continue;
      }
      if (isBlockEl(el)) {
        emit();
        if (el.querySelector("table")) blockWithTable(el, base, out);
        else out.push(paragraphFrom(el, base));
        continue;
      }
    }
    runsOf(child, base, pending);
  }
  emit();
  return out.length ? out : [paragraph([])];
}
