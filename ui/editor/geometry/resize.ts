// Resizing: the drawing transform about an anchor, and the size rules of the
// other kinds. Every number written back is checked: a non-finite result
// keeps the old value, and a zero starting size counts as 1 in a factor, so
// no resize can write a null that would drop the object at the next save.

import {
  finiteOr,
  sizeForFactor,
  type ArrowItem,
  type DrawingObject,
  type FileObject,
  type GroupObject,
  type ImageObject,
  type PdfObject,
  type ShapeItem,
  type StrokeItem,
  type TextObject,
} from "../model";
import { strokeRuns } from "./bounds";
import { extentOf, translate, type Pt, type Rect } from "./points";

function scalePt(p: Pt, ax: number, ay: number, fx: number, fy: number): Pt {
  return [ax + (p[0] - ax) * fx, ay + (p[1] - ay) * fy];
}

function allFinite(points: readonly Pt[]): boolean {
  return points.every((p) => Number.isFinite(p[0]) && Number.isFinite(p[1]));
}

export function resizeDrawing(o: DrawingObject, ax: number, ay: number, fx: number, fy: number): DrawingObject {
  if (!Number.isFinite(fx) || !Number.isFinite(fy)) return o;
  const it = o.item;
  const f = (p: Pt) => scalePt([p[0] + o.x, p[1] + o.y], ax, ay, fx, fy);
  if (it.kind === "stroke") {
    const runs = strokeRuns(it);
    const src = runs.length ? runs : [it.points];
    const moved = src.map((run) => run.map(f));
    const flat = moved.flat();
    if (!allFinite(flat) || flat.length === 0) return o;
    const e = extentOf(flat)!;
    const rel = moved.map((run) => translate(run, -e.minX, -e.minY));
    const item: StrokeItem = { ...it, points: rel[0] };
    if (rel.length > 1) item.parts = rel.slice(1);
    else delete item.parts;
    return { ...o, x: e.minX, y: e.minY, item };
  }
  if (it.kind === "shape") {
    const a = f([0, 0]),
      b = f([it.w, it.h]);
    if (!allFinite([a, b])) return o;
    const item: ShapeItem = { ...it, w: Math.max(1, Math.abs(b[0] - a[0])), h: Math.max(1, Math.abs(b[1] - a[1])) };
    return { ...o, x: Math.min(a[0], b[0]), y: Math.min(a[1], b[1]), item };
  }
  const pts = [it.tail, it.head, it.c1, it.c2, ...(it.shaft ?? [])].map(f);
  if (!allFinite(pts)) return o;
  const e = extentOf(pts)!;
  const r = (p: Pt): Pt => [p[0] - e.minX, p[1] - e.minY];
  const item: ArrowItem = { ...it, tail: r(pts[0]), head: r(pts[1]), c1: r(pts[2]), c2: r(pts[3]) };
  if (it.shaft) item.shaft = pts.slice(4).map(r);
  return { ...o, x: e.minX, y: e.minY, item };
}

/** Scale factors of the drawing scale handle, bounded away from 0 and ±12. */
export function drawScaleFactors(box: Rect, pointer: Pt, free: boolean): [number, number] {
  const ax = box.x,
    ay = box.y;
  const hx = box.x + Math.max(8, box.w),
    hy = box.y + Math.max(8, box.h);
  let fx = hx - ax < 1 ? 1 : (pointer[0] - ax) / (hx - ax);
  let fy = hy - ay < 1 ? 1 : (pointer[1] - ay) / (hy - ay);
  if (!free) {
    const m = Math.max(Math.abs(fx), Math.abs(fy));
    fx = Math.sign(fx || 1) * m;
    fy = Math.sign(fy || 1) * m;
  }
  const bound = (v: number) => {
    const c = Math.max(-12, Math.min(12, v));
    return Math.abs(c) < 0.08 ? (c < 0 ? -0.08 : 0.08) : c;
  };
  return [bound(fx), bound(fy)];
}

export function resizeImage(
  start: ImageObject,
  dx: number,
  dy: number,
  alt: boolean,
): Pick<ImageObject, "width" | "height"> {
  const w = start.width,
    h = start.height;
  if (alt) {
    return { width: finiteOr(Math.max(24, w + dx), w), height: finiteOr(Math.max(24, h + dy), h) };
  }
  const ws = sizeForFactor(w),
    hs = sizeForFactor(h);
  const k = Math.max((ws + dx) / ws, 24 / ws);
  return { width: finiteOr(ws * k, w), height: finiteOr(hs * k, h) };
}

export function resizeAudio(
  start: FileObject,
  dx: number,
  dy: number,
  alt: boolean,
): Pick<FileObject, "width" | "height"> {
  const w = sizeForFactor(start.width),
    h = sizeForFactor(start.height);
  let width: number, height: number;
  if (alt) {
    const k = Math.max((w + dx) / w, 100 / w, 28 / h);
    width = w * k;
    height = Math.min(h * k, Math.max(28, Math.round(width * 0.5)));
  } else {
    width = Math.max(100, w + dx);
    height = Math.min(Math.max(28, h + dy), Math.max(28, Math.round(width * 0.5)));
  }
  return { width: finiteOr(width, start.width), height: finiteOr(height, start.height) };
}

export function resizePdf(start: PdfObject, dx: number, dy: number): number {
  const a0 = start.aspects?.[0];
  const a = typeof a0 === "number" && a0 > 0 && Number.isFinite(a0) ? a0 : 1.3;
  return finiteOr(Math.max(80, start.pageWidth + Math.max(dx, dy / Math.max(0.2, a))), start.pageWidth);
}

export type Edge = "e" | "w" | "s" | "se";

export function resizeText(start: TextObject, startH: number, edge: Edge, dx: number, dy: number): Partial<TextObject> {
  const out: Partial<TextObject> = {};
  if (edge === "e" || edge === "se") out.width = finiteOr(Math.max(60, start.width + dx), start.width);
  if (edge === "w") {
    const width = finiteOr(Math.max(60, start.width - dx), start.width);
    out.width = width;
    out.x = finiteOr(start.x + start.width - width, start.x);
  }
  if (edge === "s" || edge === "se") out.min_height = finiteOr(Math.max(28, startH + dy), startH);
  return out;
}

export function resizeFold(start: GroupObject, frame: Rect, edge: Edge, dx: number, dy: number): Partial<GroupObject> {
  const out: Partial<GroupObject> = {};
  if (edge === "e" || edge === "se") out.width = finiteOr(Math.max(80, frame.x + frame.w + dx - start.x), start.width);
  if (edge === "w") {
    const right = Math.max(start.x + start.width, frame.x + frame.w);
    const left = Math.min(frame.x + dx, right - 80);
    if (Number.isFinite(left)) {
      out.x = left;
      out.width = right - left;
    }
  }
  if (edge === "s" || edge === "se")
    out.min_height = finiteOr(Math.max(48, frame.y + frame.h + dy - start.y), start.min_height ?? 64);
  return out;
}
