// Presses below a text window's text: a single press adds empty paragraphs
// down to the pressed line, a double press asks for a new window there.

import { EMPTY_PARAGRAPH } from "./markup";

function hasContent(el: Element): boolean {
  return !!(el.textContent ?? "").replace(/\u200b/g, "").trim() || !!el.querySelector("img, .tn-math, table");
}

/** The bottom (client y) of the last top-level table or paragraph with content; null when none. */
export function textBottom(content: HTMLElement): number | null {
  const kids = Array.from(content.children);
  for (let i = kids.length - 1; i >= 0; i--) {
    const k = kids[i];
    if (k.tagName === "TABLE" || (k.classList.contains("p") && hasContent(k))) return k.getBoundingClientRect().bottom;
  }
  return null;
}

/** Whether a press at client y on `target` lies below the text of `content`. */
export function isBelowText(content: HTMLElement, target: Element, y: number, scale: number): boolean {
  if (target === content) return true;
  const b = textBottom(content);
  if (b === null) return true;
  if (y > b + Math.max(0.4, 2 * scale)) return true;
  const p = target.closest(".p");
  return !!p && p.parentElement === content && !hasContent(p) && p.getBoundingClientRect().top >= b - 1;
}

/** Empty paragraphs to add so the last one reaches the line at client y. */
export function linesToAdd(
  y: number,
  bottom: number | null,
  top: number,
  lineHeight: number,
  lastEmptyBelow: boolean,
): number {
  const from = bottom ?? top;
  const lines = Math.max(1, Math.round((y - from) / (lineHeight > 0 ? lineHeight : 14.67 * 1.5)));
  return Math.max(0, lastEmptyBelow ? lines - 1 : lines);
}

/** Appends the paragraphs down to client y and puts the caret in the last one; answers how many. */
export function fillDownTo(content: HTMLElement, y: number): number {
  const b = textBottom(content);
  const first = content.querySelector(":scope > .p") as HTMLElement | null;
  const cs = getComputedStyle(content);
  const fh = first?.getBoundingClientRect().height ?? 0;
  const lh = fh > 4 ? fh : parseFloat(cs.lineHeight) || 1.5 * (parseFloat(cs.fontSize) || 14.67);
  const paras = Array.from(content.children).filter((k) => k.classList.contains("p"));
  const last = paras[paras.length - 1];
  const lastEmptyBelow = !!last && !hasContent(last) && (b === null || last.getBoundingClientRect().top >= b - 1);
  const n = linesToAdd(y, b, content.getBoundingClientRect().top, lh, lastEmptyBelow);
  for (let i = 0; i < n; i++) content.insertAdjacentHTML("beforeend", EMPTY_PARAGRAPH);
  const target = Array.from(content.children)
    .filter((k) => k.classList.contains("p"))
    .pop();
  if (target) {
    const sel = document.getSelection();
    const r = document.createRange();
    r.setStart(target, 0);
    r.collapse(true);
    sel?.removeAllRanges();
    sel?.addRange(r);
  }
  return n;
}
