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

const EDGE = 36;
const EDGE_MAX_STEP = 24;

/**
 * How far a drag near the edge of a view's visible rectangle scrolls the view
 * this frame, in pixels per axis: faster the closer the pointer (and at the
 * most beyond the edge), nothing farther than 36 pixels inside.
 */
export function edgeScrollStep(p: { x: number; y: number }, visible: Rect): { dx: number; dy: number } {
  const step = (distance: number) => Math.min(EDGE_MAX_STEP, (12 * (EDGE - distance)) / EDGE);
  const axis = (low: number, high: number) => {
    if (low < EDGE && low <= high) return -step(low);
    if (high < EDGE) return step(high);
    return 0;
  };
  return {
    dx: axis(p.x - visible.x, visible.x + visible.w - p.x),
    dy: axis(p.y - visible.y, visible.y + visible.h - p.y),
  };
}
