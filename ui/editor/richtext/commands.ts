// More formatting on the page's text selection: the caret's and a whole
// window's format, font, colour and highlight, bullets over the touched
// paragraphs, and block markup placed at the caret's top-level position.
// The webview's editing commands behind them are checked end to end.

import { contentOf, styleSelection } from "./format";
import { DEFAULT_FONT } from "./ladder";
import { glyphOf } from "./markup";

export interface FormatState {
  bold: boolean;
  italic: boolean;
  underline: boolean;
  strike: boolean;
  sub: boolean;
  sup: boolean;
  font: string;
  size: number;
  color: string;
  highlight: string | null;
  bullet: string | null;
}

/** "#rrggbb" of a computed colour; null when transparent or unreadable. */
export function cssColourHex(value: string | null | undefined): string | null {
  const m = /^rgba?\(\s*([\d.]+)[\s,]+([\d.]+)[\s,]+([\d.]+)(?:[\s,/]+([\d.]+%?))?\s*\)$/.exec((value ?? "").trim());
  if (!m) return null;
  if (m[4] !== undefined) {
    const a = m[4].endsWith("%") ? parseFloat(m[4]) / 100 : parseFloat(m[4]);
    if (a === 0) return null;
  }
  return (
    "#" +
    [m[1], m[2], m[3]]
      .map((v) =>
        Math.min(255, Math.round(parseFloat(v)))
          .toString(16)
          .padStart(2, "0"),
      )
      .join("")
  );
}

/** The first family of a computed font-family list, without quotes. */
export function firstFamilyOf(value: string): string {
  const f = value
    .split(",")[0]
    ?.trim()
    .replace(/^["']|["']$/g, "");
  return f || DEFAULT_FONT;
}

function state(command: string): boolean {
  try {
    return document.queryCommandState(command);
  } catch {
    return false;
  }
}

function caretElement(sel: Selection): Element | null {
  let node: Node | null = sel.anchorNode;
  if (node instanceof Element && node.childNodes.length) {
    node = node.childNodes[Math.min(sel.anchorOffset, node.childNodes.length - 1)];
    while (node.firstChild) node = node.firstChild;
  }
  return node instanceof Element ? node : (node?.parentElement ?? null);
}

/** The format of text at `el` inside `content`; the webview's command states join in at the caret. */
function formatAt(el: Element, content: HTMLElement, commands: boolean): FormatState {
  const cs = getComputedStyle(el);
  const inside = (sel: string) => {
    const m = el.closest(sel);
    return !!m && content.contains(m);
  };
  const st = (name: string) => commands && state(name);
  let highlight: string | null = null;
  for (let e: Element | null = el; e && content.contains(e); e = e.parentElement) {
    const bg = cssColourHex(getComputedStyle(e).backgroundColor);
    if (bg) {
      highlight = bg;
      break;
    }
    if (e === content) break;
  }
  const px = parseFloat(cs.fontSize);
  return {
    bold: st("bold") || Number(cs.fontWeight) >= 600 || cs.fontWeight === "bold",
    italic: st("italic") || cs.fontStyle === "italic",
    underline: st("underline") || inside("u"),
    strike: st("strikeThrough") || inside("s, strike, del"),
    sub: st("subscript") || inside("sub"),
    sup: st("superscript") || inside("sup"),
    font: firstFamilyOf(cs.fontFamily),
    size: Math.round(((Number.isFinite(px) ? px : 14.67) * 72) / 96),
    color: cssColourHex(cs.color) ?? "#000000",
    highlight,
    bullet: el.closest(".p")?.getAttribute("data-bullet") ?? null,
  };
}

/** The format at the caret of a content element; null when the caret is elsewhere. */
export function caretFormat(content: HTMLElement): FormatState | null {
  const sel = document.getSelection();
  if (!sel || sel.rangeCount === 0 || !sel.anchorNode || !content.contains(sel.anchorNode)) return null;
  const el = caretElement(sel);
  return el ? formatAt(el, content, true) : null;
}

/**
 * The format of a window as a whole: that of its first character, read
 * from the page's styles without moving the selection (a selection change
 * would start the ribbon's tracking again).
 */
export function windowFormat(content: HTMLElement): FormatState {
  const walker = document.createTreeWalker(content, NodeFilter.SHOW_TEXT, {
    acceptNode: (n) => ((n.textContent ?? "").length ? NodeFilter.FILTER_ACCEPT : NodeFilter.FILTER_SKIP),
  });
  const text = walker.nextNode();
  if (text?.parentElement) return formatAt(text.parentElement, content, false);
  const cs = getComputedStyle(content);
  return {
    bold: false,
    italic: false,
    underline: false,
    strike: false,
    sub: false,
    sup: false,
    font: firstFamilyOf(cs.fontFamily),
    size: Math.round(((parseFloat(cs.fontSize) || 14.67) * 72) / 96),
    color: cssColourHex(cs.color) ?? "#000000",
    highlight: null,
    bullet: null,
  };
}

/** Font family on the selection; families inside it (math aside) give way. */
export function applyFont(family: string): boolean {
  return styleSelection((span, marker) => {
    if (marker) {
      // The size the marker replaced is kept from where the text stood.
      const size = (marker.parentElement && getComputedStyle(marker.parentElement).fontSize) || "";
      if (size) span.style.fontSize = size;
    }
    span.style.fontFamily = family;
    if (!marker) return;
    for (const d of Array.from(span.querySelectorAll<HTMLElement>("[style]")))
      if (!d.closest(".tn-math")) d.style.fontFamily = "";
    for (const d of Array.from(span.querySelectorAll("font[face]"))) d.removeAttribute("face");
  });
}

/** Text colour or highlight on the selection, through the webview's commands. */
export function applyPaint(kind: "color" | "highlight", value: string | null, fallback: string): boolean {
  const sel = document.getSelection();
  const content = contentOf(sel?.anchorNode ?? null);
  if (!sel || !content || sel.rangeCount === 0) return false;
  const before = content.innerHTML;
  document.execCommand("styleWithCSS", false, "true");
  document.execCommand(kind === "color" ? "foreColor" : "hiliteColor", false, value ?? fallback);
  document.execCommand("styleWithCSS", false, "false");
  return content.innerHTML !== before;
}

// ---- paragraphs and bullets ------------------------------------------------------

function paragraphAt(node: Node | null, content: HTMLElement): HTMLElement | null {
  const el = node instanceof Element ? node : (node?.parentElement ?? null);
  const p = el?.closest<HTMLElement>(".p");
  return p && content.contains(p) ? p : null;
}

/** The paragraphs a selection touches: its ends' own, and the top-level ones it covers. */
export function touchedParagraphs(content: HTMLElement, sel: Selection): HTMLElement[] {
  const out = new Set<HTMLElement>();
  const a = paragraphAt(sel.anchorNode, content),
    f = paragraphAt(sel.focusNode, content);
  if (a) out.add(a);
  if (f) out.add(f);
  if (!sel.isCollapsed && sel.rangeCount) {
    const r = sel.getRangeAt(0);
    for (const child of Array.from(content.children))
      if (child instanceof HTMLElement && child.classList.contains("p") && r.intersectsNode(child)) out.add(child);
  }
  return [...out].sort((x, y) => (x.compareDocumentPosition(y) & Node.DOCUMENT_POSITION_FOLLOWING ? -1 : 1));
}

export function setBullet(p: HTMLElement, style: string | null): void {
  if (style) {
    p.setAttribute("data-bullet", style);
    p.setAttribute("data-glyph", glyphOf(style));
  } else {
    p.removeAttribute("data-bullet");
    p.removeAttribute("data-glyph");
  }
}

/** Bullets on: all get `style` when any lacks it; else all lose theirs. Answers whether any paragraph was touched. */
export function toggleBullets(paragraphs: readonly HTMLElement[], style: string): boolean {
  if (paragraphs.length === 0) return false;
  const on = paragraphs.some((p) => p.getAttribute("data-bullet") !== style);
  for (const p of paragraphs) setBullet(p, on ? style : null);
  return true;
}

/** Restyles the bulleted ones; answers how many changed. */
export function restyleBullets(paragraphs: readonly HTMLElement[], style: string): number {
  let n = 0;
  for (const p of paragraphs) {
    if (!p.hasAttribute("data-bullet")) continue;
    setBullet(p, style);
    n++;
  }
  return n;
}

/** Top-level paragraphs of a content. */
export function topParagraphs(content: HTMLElement): HTMLElement[] {
  return Array.from(content.children).filter(
    (c): c is HTMLElement => c instanceof HTMLElement && c.classList.contains("p"),
  );
}

/**
 * Block markup placed relative to the content's top-level child holding
 * the caret: instead of an empty paragraph, else after it; at the end when
 * the caret is in the content itself. Answers the first inserted node.
 */
export function insertBlockAtCaret(content: HTMLElement, markup: string): Element | null {
  const sel = document.getSelection();
  const holder = document.createElement("div");
  holder.innerHTML = markup;
  const nodes = Array.from(holder.childNodes);
  if (nodes.length === 0) return null;
  let top: Node | null = sel?.anchorNode ?? null;
  while (top && top.parentNode !== content) top = top.parentNode;
  if (!top || !sel?.anchorNode || !content.contains(sel.anchorNode)) {
    content.append(...nodes);
  } else if (
    top instanceof HTMLElement &&
    top.classList.contains("p") &&
    !(top.textContent ?? "").replace(/\u200b/g, "").trim() &&
    !top.querySelector("img, .tn-math, table")
  ) {
    top.replaceWith(...nodes);
  } else {
    (top as ChildNode).after(...nodes);
  }
  return nodes.find((n): n is Element => n instanceof Element) ?? null;
}
