// Where a quick-ask card stands: its first place, the relation of a pinned
// card to its note area, moving and sizing within the window, and text zoom.

import { readJson, readStore, writeStore } from "./runner";
import type { Rect } from "./cardLogic";

export const MIN_W = 360;
export const MIN_H = 200;
export const DEFAULT_W = 400;
export const MARKER = 28;
const SIZE_KEY = "tn.quick.size";
const ZOOM_KEY = "tessarine.quickTextSize";

export interface PinRel {
  side: "right" | "left";
  gap: number;
  oy: number;
  w: number;
  h: number | null;
}

export type Place =
  { pinned: false; x: number; y: number; w: number; h: number | null } | { pinned: true; rel: PinRel; zBase: number };

export interface Win {
  width: number;
  height: number;
  askWidth: number;
}

/** The size the user last gave an unpinned card, when it is a sound one. */
export function storedSize(): { w: number; h: number } | null {
  const s = readJson(SIZE_KEY) as { w?: unknown; h?: unknown } | null;
  if (!s || typeof s.w !== "number" || typeof s.h !== "number") return null;
  return s.w >= MIN_W && s.h >= MIN_H ? { w: s.w, h: s.h } : null;
}
export const storeSize = (w: number, h: number) => writeStore(SIZE_KEY, JSON.stringify({ w, h }));
export const forgetSize = () => writeStore(SIZE_KEY, null);

/**
 * Right of its anchor, kept inside the window's height. A card that would
 * reach past the window's right edge (or under the Ask pane) goes left of
 * the anchor instead, and where neither side has room it stands against the
 * right edge: a card is never placed where its close button can't be reached.
 */
export function placeBesideAnchor(anchor: Rect, card: { w: number; h: number }, win: Win): { x: number; y: number } {
  const y = Math.max(8, Math.min(anchor.y, win.height - Math.min(card.h, 320) - 8));
  const maxRight = win.width - win.askWidth - 4;
  const right = anchor.x + anchor.w + 14;
  if (right + card.w <= maxRight) return { x: right, y };
  const left = anchor.x - 14 - card.w;
  if (left >= 4) return { x: left, y };
  return { x: Math.max(4, maxRight - card.w), y };
}

/** Anchor-less cards step 28 pixels left and down from the default spot. */
export function defaultSpot(index: number, win: Win, width = DEFAULT_W): { x: number; y: number } {
  const x = win.width - win.askWidth - 16 - width - 28 * index;
  const y = 92 + 28 * index;
  return { x: Math.max(8, x), y: Math.min(y, win.height - 160) };
}

/** Clamps a resized card: at least 360 × 200, inside the window and left of the Ask pane. */
export function clampSize(r: Rect, win: Win): Rect {
  const x = Math.max(4, r.x);
  const y = Math.max(4, r.y);
  const maxRight = win.width - win.askWidth - 4;
  const w = Math.max(MIN_W, Math.min(r.w, maxRight - x));
  const h = Math.max(MIN_H, Math.min(r.h, win.height - 4 - y));
  return { x, y, w, h };
}

export function clampMove(x: number, y: number, w: number, win: Win): { x: number; y: number } {
  return {
    x: Math.max(4, Math.min(x, win.width - win.askWidth - w - 4)),
    y: Math.max(4, Math.min(y, win.height - 60)),
  };
}

/** Pins a card at its current rectangle relative to the area's screen rectangle at zoom z. */
export function pinRelation(card: Rect, fixedH: boolean, area: Rect, z: number): { rel: PinRel; zBase: number } {
  const right = card.x + card.w / 2 > area.x + area.w / 2;
  const gap = right ? card.x - (area.x + area.w) : area.x - (card.x + card.w);
  return {
    rel: {
      side: right ? "right" : "left",
      gap: gap / z,
      oy: (card.y - area.y) / z,
      w: card.w / z,
      h: fixedH ? card.h / z : null,
    },
    zBase: z,
  };
}

/** Where a pinned card is drawn for the area's current screen rectangle at zoom a. */
export function pinnedRect(
  rel: PinRel,
  zBase: number | undefined,
  area: Rect,
  a: number,
): { x: number; y: number; w: number; h: number | null; scale: number } {
  const o = zBase ?? a;
  const w = Math.max(MIN_W, rel.w * o);
  const h = rel.h !== null ? Math.max(MIN_H, rel.h * o) : null;
  const scale = a / o;
  const x = rel.side === "right" ? area.x + area.w + rel.gap * a : area.x - rel.gap * a - w * scale;
  return { x, y: area.y + rel.oy * a, w, h, scale };
}

export function readTextZoom(): number {
  const value = Number(readStore(ZOOM_KEY));
  return Number.isFinite(value) && value >= 0.75 && value <= 2 ? value : 1;
}

/** A wheel turn with the middle button held zooms the card's text. */
export function zoomByWheel(zoom: number, deltaY: number, lineMode: boolean): number {
  const k = lineMode ? 0.04 : 0.0012;
  const next = Math.max(0.75, Math.min(2, zoom * Math.exp(-deltaY * k)));
  const cut = Math.trunc(next * 100) / 100;
  writeStore(ZOOM_KEY, String(cut));
  return cut;
}
