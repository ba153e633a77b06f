// The wheel over a text selection sizes its font: pixel deltas are summed,
// and every 80 pixels in one direction step the size once along the ladder.

import { caretFormat } from "./richtext/commands";
import { applySize, contentOf } from "./richtext/format";
import { ladderStep } from "./richtext/ladder";

export interface WheelSum {
  sum: number;
  last: number;
}

export const WHEEL_STEP_PX = 80;
export const WHEEL_RESET_MS = 350;

/** The delta in pixels: lines × 33, pages × 100. */
export function wheelPixels(deltaY: number, mode: number): number {
  return mode === 1 ? deltaY * 33 : mode === 2 ? deltaY * 100 : deltaY;
}

/** The new sum and the size step it gives: −1 (smaller), +1 (larger) or 0. */
export function sumWheel(prev: WheelSum | null, px: number, now: number): { next: WheelSum; step: -1 | 0 | 1 } {
  let sum = prev && now - prev.last < WHEEL_RESET_MS && Math.sign(prev.sum) !== -Math.sign(px) ? prev.sum : 0;
  sum += px;
  if (Math.abs(sum) >= WHEEL_STEP_PX) return { next: { sum: 0, last: now }, step: sum > 0 ? -1 : 1 };
  return { next: { sum, last: now }, step: 0 };
}

/** The content whose non-collapsed selection lies under the client point, inside `wrap`. */
export function selectionUnder(wrap: HTMLElement, x: number, y: number): HTMLElement | null {
  const sel = document.getSelection();
  if (!sel || sel.isCollapsed || sel.rangeCount === 0) return null;
  const a = contentOf(sel.anchorNode),
    f = contentOf(sel.focusNode);
  if (!a || a !== f || !wrap.contains(a)) return null;
  const rects = Array.from(sel.getRangeAt(0).getClientRects());
  return rects.some((r) => x >= r.left - 1 && x <= r.right + 1 && y >= r.top - 1 && y <= r.bottom + 1) ? a : null;
}

/** Steps the selection's size; answers whether it changed. */
export function stepSelectionSize(
  content: HTMLElement,
  step: 1 | -1,
  fallback: number,
  snapshot: (label: string, ms?: number) => void,
): boolean {
  const from = caretFormat(content)?.size ?? fallback;
  const size = ladderStep(from, step);
  if (size === from) return false;
  content.focus({ preventScroll: true });
  snapshot("format", 400);
  if (!applySize(size)) return false;
  content.dispatchEvent(new Event("input", { bubbles: true }));
  return true;
}
