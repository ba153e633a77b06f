// Chat answers are Markdown with TeX math: a small Markdown subset is turned
// into HTML here, math typeset with KaTeX. Answers are outside text, so KaTeX
// runs without `trust` and never throws. Finished texts and formulas are
// cached; while an answer streams, math is typeset at most every 400 ms.
// Beside it stands the conversion of an answer into a text window's blocks.

import katex from "katex";

const TEXT_CACHE_MAX = 500;
const MATH_CACHE_MAX = 1000;
export const STREAM_MATH_GAP_MS = 400;

const textCache = new Map<string, string>();
const mathCache = new Map<string, string>();
let lastTypeset = Number.NEGATIVE_INFINITY;
let clock: () => number = () => performance.now();

/** Test seam: the clock of the streaming limit, and empty caches. */
export function resetRendererForTest(now?: () => number): void {
  textCache.clear();
  mathCache.clear();
  lastTypeset = Number.NEGATIVE_INFINITY;
  clock = now ?? (() => performance.now());
}

function remember(cache: Map<string, string>, max: number, key: string, value: string): void {
  while (cache.size >= max) cache.delete(cache.keys().next().value as string);
  cache.set(key, value);
}

export function escapeHtml(text: string): string {
  return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");
}

function math(tex: string, display: boolean, streaming: boolean): string {
  const key = (display ? "d:" : "i:") + tex.trim();
  const cached = mathCache.get(key);
  if (cached !== undefined) return cached;
  const code = `<code>${escapeHtml(tex)}</code>`;
  if (streaming && clock() - lastTypeset < STREAM_MATH_GAP_MS) return code;
  try {
    const html = katex.renderToString(tex.trim(), { displayMode: display, throwOnError: false, output: "html" });
    lastTypeset = clock();
    remember(mathCache, MATH_CACHE_MAX, key, html);
    return html;
  } catch {
    return code;
  }
}

// Math spans: $$…$$ (no dollar inside), \(…\), and $…$ whose TeX neither
// starts nor ends with a space and holds no dollar or line break.
const MATH_SPAN = /\$\$([^$]+?)\$\$|\\\(([\s\S]+?)\\\)|\$([^\s$](?:[^$\n]*[^\s$])?)\$/g;

function inlineText(text: string): string {
  return escapeHtml(text)
    .replace(/`([^`]+)`/g, "<code>$1</code>")
    .replace(/\*\*([^*]+?)\*\*/g, "<strong>$1</strong>")
    .replace(/(^|[^*\w])\*(?!\s)([^*]+?)\*(?!\w)/g, "$1<em>$2</em>");
}

function inline(text: string, streaming: boolean): string {
  let html = "";
  let at = 0;
  for (const m of text.matchAll(MATH_SPAN)) {
    html += inlineText(text.slice(at, m.index));
    html += math(m[1] ?? m[2] ?? m[3], false, streaming);
    at = m.index + m[0].length;
  }
  return html + inlineText(text.slice(at));
}

const ITEM = /^\s*(?:([-*•])|(\d+)[.)])\s+(.*)$/;

interface List {
  ordered: boolean;
  start: number;
  items: { html: string; sub: { ordered: boolean; items: string[] } | null }[];
}

function listHtml(list: List): string {
  const tag = list.ordered ? "ol" : "ul";
  const start = list.ordered && list.start !== 1 ? ` start="${list.start}"` : "";
  const items = list.items
    .map((item) => {
      const sub = item.sub
        ? `<${item.sub.ordered ? "ol" : "ul"}>${item.sub.items.map((s) => `<li>${s}</li>`).join("")}</${item.sub.ordered ? "ol" : "ul"}>`
        : "";
      return `<li>${item.html}${sub}</li>`;
    })
    .join("");
  return `<${tag}${start}>${items}</${tag}>`;
}

function renderBlocks(text: string, streaming: boolean): string {
  const lines = text.replace(/\r/g, "").split("\n");
  const out: string[] = [];
  let paragraph: string[] = [];
  let list: List | null = null;
  const closeParagraph = () => {
    if (paragraph.length) out.push(`<p>${inline(paragraph.join(" "), streaming)}</p>`);
    paragraph = [];
  };
  const closeList = () => {
    if (list) out.push(listHtml(list));
    list = null;
  };
  for (let i = 0; i < lines.length; i++) {
    const line = lines[i];
    const trimmed = line.trim();
    if (trimmed.startsWith("```")) {
      closeParagraph();
      closeList();
      const code: string[] = [];
      for (i++; i < lines.length && !lines[i].trim().startsWith("```"); i++) code.push(lines[i]);
      out.push(`<pre><code>${escapeHtml(code.join("\n"))}</code></pre>`);
      continue;
    }
    if (trimmed.startsWith("$$") || trimmed.startsWith("\\[")) {
      closeParagraph();
      closeList();
      const close = trimmed.startsWith("$$") ? "$$" : "\\]";
      let tex = trimmed.slice(2);
      while (!(tex.trimEnd().length >= 2 && tex.trimEnd().endsWith(close)) && i + 1 < lines.length)
        tex += "\n" + lines[++i];
      const body = tex.trimEnd();
      out.push(
        `<div class="brief-math">${math(body.endsWith(close) ? body.slice(0, -2) : body, true, streaming)}</div>`,
      );
      continue;
    }
    if (trimmed === "") {
      closeParagraph();
      const next = lines.slice(i + 1).find((l) => l.trim() !== "");
      const nextItem = next ? ITEM.exec(next) : null;
      const current = list as List | null;
      if (current && !(nextItem && !!nextItem[2] === current.ordered)) closeList();
      continue;
    }
    if (/^([-*_])\1{2,}$/.test(trimmed.replace(/\s/g, "")) && /^[-*_\s]+$/.test(trimmed)) {
      closeParagraph();
      closeList();
      out.push("<hr>");
      continue;
    }
    const heading = /^(#{1,4})\s+(.*)$/.exec(trimmed);
    if (heading) {
      closeParagraph();
      closeList();
      const level = Math.min(5, heading[1].length + 2);
      out.push(`<h${level}>${inline(heading[2], streaming)}</h${level}>`);
      continue;
    }
    const item = ITEM.exec(line);
    if (item) {
      closeParagraph();
      const ordered = !!item[2];
      const html = inline(item[3], streaming);
      const open = list as List | null;
      if (open && open.items.length && /^ {2,}/.test(line)) {
        const last = open.items[open.items.length - 1];
        last.sub ??= { ordered, items: [] };
        last.sub.items.push(html);
        continue;
      }
      if (open && open.ordered !== ordered) closeList();
      list ??= { ordered, start: ordered ? Number(item[2]) || 1 : 1, items: [] };
      (list as List).items.push({ html, sub: null });
      continue;
    }
    const openList = list as List | null;
    if (openList && /^\s/.test(line) && openList.items.length) {
      const last = openList.items[openList.items.length - 1];
      if (last.sub?.items.length) last.sub.items[last.sub.items.length - 1] += " " + inline(trimmed, streaming);
      else last.html += " " + inline(trimmed, streaming);
      continue;
    }
    closeList();
    paragraph.push(trimmed);
  }
  closeParagraph();
  closeList();
  return out.join("");
}

/** The answer as HTML; finished texts are cached, streaming ones are not. */
export function renderAnswer(text: string, streaming = false): string {
  if (!streaming) {
    const cached = textCache.get(text);
    if (cached !== undefined) return cached;
  }
  const html = renderBlocks(text, streaming);
  if (!streaming) remember(textCache, TEXT_CACHE_MAX, text, html);
  return html;
}

/** Reasoning text: every line its own paragraph. */
export function renderReasoning(text: string, streaming = false): string {
  return renderAnswer(text.replace(/\n/g, "\n\n"), streaming);
}

export interface BlockRun {
  text: string;
  size?: number;
  b?: boolean;
  i?: boolean;
  math?: boolean;
  [key: string]: unknown;
}

export interface TextBlock {
  kind: "p";
  bullet: string | null;
  align: "left";
  runs: BlockRun[];
  [key: string]: unknown;
}

const RUN_SPAN = /\$\$([\s\S]+?)\$\$|\\\(([\s\S]+?)\\\)|\\\[([\s\S]+?)\\\]|\$([^$]+?)\$|\*\*([^*]+?)\*\*|\*([^*]+?)\*/g;

function lineRuns(text: string, size: number, bold: boolean): BlockRun[] {
  const runs: BlockRun[] = [];
  const plain = (t: string) => {
    if (t) runs.push(bold ? { text: t, size, b: true } : { text: t, size });
  };
  let at = 0;
  for (const m of text.matchAll(RUN_SPAN)) {
    plain(text.slice(at, m.index));
    const tex = m[1] ?? m[2] ?? m[3] ?? m[4];
    if (tex !== undefined) runs.push({ text: tex.trim(), size, math: true });
    else if (m[5] !== undefined) runs.push({ text: m[5], size, b: true });
    else runs.push({ text: m[6], size, i: true, ...(bold ? { b: true } : {}) });
    at = m.index + m[0].length;
  }
  plain(text.slice(at));
  return runs.length ? runs : [{ text: "", size }];
}

/** Every non-blank line becomes one left-aligned paragraph of a text window. */
export function markdownToBlocks(markdown: string): TextBlock[] {
  const blocks: TextBlock[] = [];
  for (const raw of markdown.replace(/\r/g, "").split("\n")) {
    const line = raw.trim();
    if (!line) continue;
    const heading = /^(#{1,4}) (.*)$/.exec(line);
    const bullet = /^[-*•] (.*)$/.exec(line);
    const numbered = /^(\d+)[.)] (.*)$/.exec(line);
    if (heading)
      blocks.push({
        kind: "p",
        bullet: null,
        align: "left",
        runs: lineRuns(heading[2], heading[1].length === 1 ? 18 : 14, true),
      });
    else if (bullet) blocks.push({ kind: "p", bullet: "disc", align: "left", runs: lineRuns(bullet[1], 12, false) });
    else if (numbered)
      blocks.push({
        kind: "p",
        bullet: null,
        align: "left",
        runs: lineRuns(`${numbered[1]}. ${numbered[2]}`, 12, false),
      });
    else blocks.push({ kind: "p", bullet: null, align: "left", runs: lineRuns(line, 12, false) });
  }
  return blocks;
}
