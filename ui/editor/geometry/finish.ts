// Turning a finished gesture into a drawing object (or nothing): strokes,
// dots, shapes, lines and arrows.

import type { ArrowItem, DrawingObject, ShapeItem, StrokeItem } from "../model";
import { dist, extentOf, lerp, translate, type Pt } from "./points";
import { penSmooth, smoothPass } from "./sampling";
import { smartInk } from "./smartInk";

/** A stroke under construction: points relative to `start`. */
export interface StrokeDraft {
  start: Pt;
  points: Pt[];
  pressures: number[] | null;
  times: number[] | null;
  pen: boolean;
  highlighter: boolean;
  smart: boolean;
  width: number;
  color: string;
  opacity?: number;
}

/** The part of a drawing object finishing decides; the editor adds id and z. */
export type DrawingDraft = Pick<DrawingObject, "x" | "y" | "item">;

export function dotPoints(width: number): Pt[] {
  const r = Math.max(0.005, 0.02 * width);
  const out: Pt[] = [];
  for (let k = 0; k <= 8; k++)
    out.push([r + r * Math.cos((2 * Math.PI * k) / 8), r + r * Math.sin((2 * Math.PI * k) / 8)]);
  return out;
}

/** Points as smoothed for the live preview and for finishing. */
export function displayPoints(d: StrokeDraft): { points: Pt[]; pressures: number[] | null } {
  if (d.smart) return { points: smoothPass(d.points, 1), pressures: null };
  if (d.pen) return penSmooth(d.points, d.pressures);
  return { points: smoothPass(d.points, 2), pressures: null };
}

export function finishStroke(d: StrokeDraft): DrawingDraft | null {
  if (d.highlighter && d.points.length < 2) return null;
  if (d.points.length === 0) return null;
  if (d.smart && d.points.length > 1) {
    const abs = translate(d.points, d.start[0], d.start[1]);
    const pts = smartInk(abs, d.times);
    const e = extentOf(pts)!;
    const item: StrokeItem = {
      kind: "stroke",
      points: translate(pts, -e.minX, -e.minY),
      width: d.width,
      color: d.color,
    };
    return { x: e.minX, y: e.minY, item };
  }
  if (d.points.length === 1) {
    const r = Math.max(0.005, 0.02 * d.width);
    const item: StrokeItem = { kind: "stroke", points: dotPoints(d.width), width: d.width, color: d.color };
    return { x: d.start[0] + d.points[0][0] - r, y: d.start[1] + d.points[0][1] - r, item };
  }
  const { points, pressures } = displayPoints(d);
  const e = extentOf(points)!;
  const item: StrokeItem = {
    kind: "stroke",
    points: translate(points, -e.minX, -e.minY),
    width: d.width,
    color: d.color,
  };
  if (d.highlighter) {
    item.highlighter = true;
    item.opacity = d.opacity ?? 0.4;
  } else if (pressures && pressures.length === points.length) {
    item.pressure = pressures;
  }
  return { x: d.start[0] + e.minX, y: d.start[1] + e.minY, item };
}

/** The box corner while dragging, with Shift squaring boxes and snapping lines. */
export function constrainShape(kind: string, a: Pt, b: Pt, shift: boolean): Pt {
  if (!shift) return b;
  const dx = b[0] - a[0],
    dy = b[1] - a[1];
  if (kind === "line") {
    const len = Math.hypot(dx, dy);
    const ang = Math.round(Math.atan2(dy, dx) / (Math.PI / 4)) * (Math.PI / 4);
    return [a[0] + Math.cos(ang) * len, a[1] + Math.sin(ang) * len];
  }
  const m = Math.max(Math.abs(dx), Math.abs(dy));
  return [a[0] + (dx < 0 ? -m : m), a[1] + (dy < 0 ? -m : m)];
}

export function finishShape(
  kind: "line" | "rect" | "ellipse",
  a: Pt,
  b: Pt,
  width: number,
  color: string,
): DrawingDraft | null {
  const x = Math.min(a[0], b[0]),
    y = Math.min(a[1], b[1]);
  const w = Math.abs(b[0] - a[0]),
    h = Math.abs(b[1] - a[1]);
  if (!(w > 3 || h > 3)) return null;
  if (kind === "line") {
    const tail: Pt = [a[0] - x, a[1] - y],
      head: Pt = [b[0] - x, b[1] - y];
    const item: ArrowItem = {
      kind: "arrow",
      tail,
      head,
      c1: lerp(tail, head, 1 / 3),
      c2: lerp(tail, head, 2 / 3),
      width,
      color,
      head_style: "none",
      tail_style: "none",
    };
    return { x, y, item };
  }
  const item: ShapeItem = { kind: "shape", shape: kind, w, h, width, color, fill: null };
  return { x, y, item };
}

export interface ArrowOptions {
  mode: "free" | "straight";
  head: string;
  body: string;
  width: number;
  color: string;
}

function maxChordDistance(points: readonly Pt[]): number {
  const a = points[0],
    b = points[points.length - 1];
  const dx = b[0] - a[0],
    dy = b[1] - a[1];
  const len = Math.hypot(dx, dy);
  let m = 0;
  for (const p of points) {
    const d = len === 0 ? dist(p, a) : Math.abs((p[0] - a[0]) * dy - (p[1] - a[1]) * dx) / len;
    if (d > m) m = d;
  }
  return m;
}

/** The arrow a release would create; `path` holds the free mode's points. */
export function finishArrow(
  a: Pt,
  b: Pt,
  path: readonly Pt[] | null,
  o: ArrowOptions,
  smoothed = true,
): DrawingDraft | null {
  let tail = a,
    head = b,
    shaft: Pt[] | null = null;
  if (o.mode === "free" && path && path.length >= 2) {
    const sm = smoothed ? smoothPass(path, 1) : [...path];
    const chord = dist(sm[0], sm[sm.length - 1]);
    const straight = sm.length < 3 || maxChordDistance(sm) < Math.max(6, 0.045 * chord);
    if (!straight) {
      shaft = sm;
      tail = sm[0];
      head = sm[sm.length - 1];
    }
  }
  if (!(dist(tail, head) > 6)) return null;
  const e = extentOf(shaft ?? [tail, head])!;
  const rel = (p: Pt): Pt => [p[0] - e.minX, p[1] - e.minY];
  const t = rel(tail),
    h = rel(head);
  const item: ArrowItem = {
    kind: "arrow",
    tail: t,
    head: h,
    c1: lerp(t, h, 1 / 3),
    c2: lerp(t, h, 2 / 3),
    width: o.width,
    color: o.color,
    head_style: o.head,
    tail_style: "none",
  };
  if (o.body === "double") item.body = "double";
  if (shaft) item.shaft = shaft.map(rel);
  return { x: e.minX, y: e.minY, item };
}

/** Free mode gathers a point 1.1 screen pixels from the last one. */
export function arrowPathAppend(path: Pt[], p: Pt, zoom: number): boolean {
  const last = path[path.length - 1];
  if (last && dist(last, p) * zoom < 1.1) return false;
  path.push(p);
  return true;
}
