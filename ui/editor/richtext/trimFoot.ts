// A text window whose foot is dragged up sheds the empty paragraphs at its
// end, so lines left blank by Enter do not hold the window open.

import type { CanvasObject } from "../model";
import { markupToBlocks } from "./read";

/** A block with nothing in it: no text, no picture, no math and no table. */
function isBlank(el: Element): boolean {
  if (el.tagName === "TABLE" || el.querySelector("table, img, .tn-math")) return false;
  return !(el.textContent ?? "").replace(/\u200b/g, "");
}

/**
 * Removes empty paragraphs from the end of `content`, one at a time, while
 * the window (`height`) is taller than `minHeight` by more than half a pixel
 * and more than one block is left. Answers whether any went.
 */
export function trimTrailingParagraphs(content: Element, minHeight: number, height: () => number): boolean {
  let removed = false;
  while (height() > minHeight + 0.5) {
    const blocks = content.children;
    const last = blocks[blocks.length - 1];
    if (!last || blocks.length <= 1 || !isBlank(last)) break;
    // Text after the last element is a paragraph of its own.
    let after = last.nextSibling;
    while (after && !(after.textContent ?? "").trim()) after = after.nextSibling;
    if (after) break;
    last.remove();
    removed = true;
  }
  return removed;
}

/**
 * After the foot of text window `id` moved in `list`: its window on the page
 * takes the new least height at once, sheds empty trailing paragraphs while
 * it is still taller, and its blocks are read back from the page when any went.
 */
export function trimWindowFoot(list: CanvasObject[], id: string, root: ParentNode | null): CanvasObject[] {
  const obj = list.find((o) => o.id === id);
  if (!obj || obj.type !== "text" || !root) return list;
  const box = Array.from(root.querySelectorAll<HTMLElement>(".text-window[data-oid]")).find(
    (el) => el.getAttribute("data-oid") === id,
  );
  const content = box?.querySelector<HTMLElement>(":scope > .content");
  if (!box || !content) return list;
  const least = obj.min_height ?? 0;
  box.style.minHeight = `${least}px`;
  if (!trimTrailingParagraphs(content, least, () => box.offsetHeight)) return list;
  const blocks = markupToBlocks(content);
  return list.map((o) => (o.id === id ? { ...obj, blocks } : o));
}
