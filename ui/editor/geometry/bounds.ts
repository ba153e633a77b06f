// Bounds of canvas objects: the selection box of drawings (cached per
// stroke), the element extent of drawing items, and the per-type object
// bounds that fit, the minimap, culling, hit tests and placement use.

import type { ArrowItem, CanvasObject, DrawingItem, DrawingObject, FileObject, StrokeItem } from "../model";
import { headPointsForBounds } from "./arrow";
import { fullPressureWidth } from "./outline";
import { extentOf, type Extent, type Pt, type Rect } from "./points";
import { pdfSize } from "./pdfLayout";

/** The runs of a stroke: `points` and each part, runs of under 2 points ignored. */
export function strokeRuns(item: StrokeItem): Pt[][] {
  const runs: Pt[][] = [];
  if (item.points.length >= 2) runs.push(item.points);
  for (const p of item.parts ?? []) if (p.length >= 2) runs.push(p);
  return runs;
}

interface CachedBox {
  points: Pt[];
  parts: Pt[][] | undefined;
  count: number;
  ext: Extent | null;
}
const strokeBoxes = new WeakMap<StrokeItem, CachedBox>();

function strokeExtent(item: StrokeItem): Extent | null {
  const hit = strokeBoxes.get(item);
  if (hit && hit.points === item.points && hit.parts === item.parts && hit.count === item.points.length) return hit.ext;
  const all: Pt[] = [];
  for (const r of strokeRuns(item)) all.push(...r);
  if (all.length === 0 && item.points.length > 0) all.push(...item.points);
  const ext = extentOf(all);
  strokeBoxes.set(item, { points: item.points, parts: item.parts, count: item.points.length, ext });
  return ext;
}

function arrowPoints(item: ArrowItem): Pt[] {
  const base = item.shaft && item.shaft.length >= 2 ? item.shaft : [item.tail, item.head, item.c1, item.c2];
  return [...base, ...headPointsForBounds(item)];
}

/** Selection bounds of a drawing in canvas units; line width not added. */
export function drawingBounds(o: DrawingObject): Rect {
  const it = o.item;
  if (it.kind === "stroke") {
    const e = strokeExtent(it);
    if (!e) return { x: o.x, y: o.y, w: 1, h: 1 };
    return { x: o.x + e.minX, y: o.y + e.minY, w: e.maxX - e.minX || 1, h: e.maxY - e.minY || 1 };
  }
  if (it.kind === "shape") return { x: o.x, y: o.y, w: it.w || 1, h: it.h || 1 };
  const pts = [it.tail, it.head, it.c1, it.c2, ...(it.shaft ?? []), ...headPointsForBounds(it)];
  const e = extentOf(pts)!;
  return { x: o.x + e.minX, y: o.y + e.minY, w: e.maxX - e.minX || 1, h: e.maxY - e.minY || 1 };
}

/** Extent of the drawn item in item units, grown by half the line width. */
export function elementExtent(item: DrawingItem): Extent {
  let e: Extent | null;
  let half: number;
  if (item.kind === "stroke") {
    e = strokeExtent(item);
    half = fullPressureWidth(item.width, item.pressure) / 2;
  } else if (item.kind === "shape") {
    e = { minX: 0, minY: 0, maxX: item.w, maxY: item.h };
    half = item.width / 2;
  } else {
    e = extentOf(arrowPoints(item));
    half = item.width / 2;
  }
  if (!e) return { minX: 0, minY: 0, maxX: 8, maxY: 8 };
  const h = Number.isFinite(half) ? half : 0;
  return { minX: e.minX - h, minY: e.minY - h, maxX: e.maxX + h, maxY: e.maxY + h };
}

const AUDIO = /\.(mp3|m4a|wav|ogg|aac|flac|opus)$/i;

export function isAudio(o: FileObject): boolean {
  return AUDIO.test(o.name ?? "");
}

export function fileChipSize(o: FileObject): { w: number; h: number } {
  if (isAudio(o)) {
    if (o.collapsed) return { w: 56, h: 28 };
    if (o.height === 96) return { w: Math.max(o.width, 280), h: 72 };
    return { w: o.width, h: Math.min(o.height, Math.max(28, Math.round(o.width * 0.5))) };
  }
  return { w: o.width, h: o.height };
}

/** Measured text heights by object id; 40 before the window reports one. */
export type Heights = Map<string, number>;

export function objectBounds(o: CanvasObject, heights?: Heights): Rect {
  switch (o.type) {
    case "text": {
      const h = Math.max(heights?.get(o.id) ?? 40, o.min_height ?? 0);
      return { x: o.x, y: o.y, w: o.width, h };
    }
    case "image":
      return { x: o.x, y: o.y, w: o.width, h: o.height };
    case "file": {
      const s = fileChipSize(o);
      return { x: o.x, y: o.y, w: s.w, h: s.h };
    }
    case "group":
      return { x: o.x, y: o.y, w: o.width, h: Math.max(64, o.min_height ?? 64) };
    case "pdf": {
      const s = pdfSize(o);
      return { x: o.x, y: o.y, w: s.w, h: s.h };
    }
    case "drawing":
      return drawingBounds(o);
    default: {
      const u = o as { x?: number; y?: number };
      return { x: u.x ?? 0, y: u.y ?? 0, w: 1, h: 1 };
    }
  }
}
