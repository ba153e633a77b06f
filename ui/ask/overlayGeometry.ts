// The analyze overlay's rectangle rules: a selection is never under 24 × 24
// and keeps inside the window, and the action bar stands below, above or
// inside the visible part of it.

import type { Rect } from "./cardLogic";

export const MIN_SIDE = 24;
export const BAR_H = 38;

/** Turns a dragged rectangle around where needed and holds each side at 24 or more. */
export function normalizeRect(r: Rect, bounds: { w: number; h: number } | null): Rect {
  let { x, y, w, h } = r;
  if (w < 0) {
    x += w;
    w = -w;
  }
  if (h < 0) {
    y += h;
    h = -h;
  }
  w = Math.max(MIN_SIDE, w);
  h = Math.max(MIN_SIDE, h);
  if (bounds) {
    w = Math.min(w, bounds.w);
    h = Math.min(h, bounds.h);
    x = Math.max(0, Math.min(x, bounds.w - w));
    y = Math.max(0, Math.min(y, bounds.h - h));
  }
  return { x, y, w, h };
}

export type BarSide = "below" | "above" | "inside";

/** Where the action bar goes for the visible part of the selection. */
export function placeBar(
  visible: Rect,
  barW: number,
  win: { w: number; h: number },
  view: { top: number; bottom: number } | null,
  last: BarSide | null,
): { x: number; y: number; side: BarSide } {
  const x = Math.max(8, Math.min(visible.x + visible.w / 2 - barW / 2, win.w - barW - 8));
  const bottomLimit = Math.min(win.h, view?.bottom ?? win.h);
  const topLimit = Math.max(0, view?.top ?? 0);
  const belowY = visible.y + visible.h + 10;
  const aboveY = visible.y - 10 - BAR_H;
  const fitsBelow = belowY + BAR_H <= bottomLimit - 4;
  const fitsAbove = aboveY >= topLimit + 4;
  const side: BarSide = last === "above" && fitsAbove ? "above" : fitsBelow ? "below" : fitsAbove ? "above" : "inside";
  if (side === "below") return { x, y: belowY, side };
  if (side === "above") return { x, y: aboveY, side };
  return { x, y: Math.max(visible.y + 8, visible.y + visible.h - 12 - BAR_H), side };
}
