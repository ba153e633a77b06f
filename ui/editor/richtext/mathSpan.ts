// Math spans inside a content element: made at the caret and updated in
// place after an edit.

import { mathSpanMarkup } from "./markup";
import { renderTex } from "./math";

/** Sets the span's TeX, its "empty" mark and its rendering. */
export function updateMathSpan(span: HTMLElement, tex: string): void {
  const blank = !tex.trim();
  span.setAttribute("data-tex", tex);
  span.classList.toggle("empty", blank);
  span.innerHTML = blank ? '<span class="math-placeholder">ƒx</span>' : renderTex(tex);
}

/** A new empty math span at the selection's caret; null without a caret. */
export function insertMathSpanAtCaret(): HTMLElement | null {
  const sel = document.getSelection();
  if (!sel || sel.rangeCount === 0) return null;
  const holder = document.createElement("span");
  holder.innerHTML = mathSpanMarkup("");
  const span = holder.firstElementChild as HTMLElement;
  const r = sel.getRangeAt(0);
  r.deleteContents();
  r.insertNode(span);
  r.setStartAfter(span);
  r.collapse(true);
  sel.removeAllRanges();
  sel.addRange(r);
  return span;
}
