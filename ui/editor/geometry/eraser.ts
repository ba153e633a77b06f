// The eraser: one pass per pointer movement over the object list. "area"
// cuts what lies under the ring, "shape" removes whole drawings it touches.

import { newId, type ArrowItem, type CanvasObject, type DrawingObject, type StrokeItem } from "../model";
import { strokeRuns } from "./bounds";
import { alsoIn } from "./folds";
import { itemOutline } from "./itemOutline";
import { fullPressureWidth } from "./outline";
import {
  dist,
  extentOf,
  grow,
  lerp,
  pathLength,
  pointSegDist,
  rectsOverlap,
  segSegDist,
  translate,
  type Pt,
} from "./points";
import { smoothPass } from "./sampling";

export type EraserMode = "area" | "shape";
export const ERASER_SIZES: Record<string, number> = { S: 6, M: 12, L: 24 };

export interface Piece {
  points: Pt[];
  cutStart: boolean;
  cutEnd: boolean;
}

function runTouched(run: readonly Pt[], a: Pt, b: Pt, reach: number): boolean {
  if (run.length === 1) return pointSegDist(run[0], a, b) <= reach;
  for (let i = 1; i < run.length; i++) if (segSegDist(run[i - 1], run[i], a, b) <= reach) return true;
  return false;
}

/** Samples the outline and keeps the stretches farther than `reach` from AB. */
export function cutPieces(
  outline: readonly Pt[],
  closed: boolean,
  a: Pt,
  b: Pt,
  reach: number,
  spacing: number,
): Piece[] {
  const samples: Pt[] = outline.length ? [outline[0]] : [];
  for (let i = 1; i < outline.length; i++) {
    const s = outline[i - 1],
      e = outline[i];
    const len = dist(s, e);
    if (len === 0) {
      samples.push(e);
      continue;
    }
    const n = Math.ceil(len / spacing);
    for (let k = 1; k <= n; k++) samples.push(lerp(s, e, k / n));
  }
  const pieces: Piece[] = [];
  let cur: Pt[] | null = null,
    erasedBefore = false;
  for (const p of samples) {
    if (pointSegDist(p, a, b) > reach) {
      if (!cur) {
        cur = [];
        pieces.push({ points: cur, cutStart: erasedBefore, cutEnd: false });
      }
      cur.push(p);
    } else {
      if (cur) pieces[pieces.length - 1].cutEnd = true;
      cur = null;
      erasedBefore = true;
    }
  }
  if (closed && pieces.length > 1) {
    const firstKept = pointSegDist(samples[0], a, b) > reach;
    const lastKept = pointSegDist(samples[samples.length - 1], a, b) > reach;
    if (firstKept && lastKept) {
      const lastPiece = pieces.pop()!;
      const head = pieces[0];
      pieces[0] = { points: [...lastPiece.points, ...head.points], cutStart: lastPiece.cutStart, cutEnd: head.cutEnd };
    }
  }
  return pieces;
}

function keepable(points: readonly Pt[]): boolean {
  return points.length >= 2 && pathLength(points) >= 0.5;
}

function relative(points: readonly Pt[]): { x: number; y: number; points: Pt[] } {
  const e = extentOf(points)!;
  return { x: e.minX, y: e.minY, points: translate(points, -e.minX, -e.minY) };
}

/** An arrow from a piece; `abs` in canvas units, `pts` relative to the piece. */
function arrowPiece(src: DrawingObject & { item: ArrowItem }, abs: readonly Pt[], pts: Pt[]): ArrowItem {
  const it = src.item;
  const tol = Math.max(8, it.width);
  const tailAbs: Pt = [it.tail[0] + src.x, it.tail[1] + src.y];
  const headAbs: Pt = [it.head[0] + src.x, it.head[1] + src.y];
  const tail = pts[0],
    head = pts[pts.length - 1];
  const startsAtTail = dist(abs[0], tailAbs) <= tol,
    endsAtHead = dist(abs[abs.length - 1], headAbs) <= tol;
  const out: ArrowItem = {
    kind: "arrow",
    tail,
    head,
    c1: lerp(tail, head, 1 / 3),
    c2: lerp(tail, head, 2 / 3),
    width: it.width,
    color: it.color,
    head_style: endsAtHead ? (it.head_style ?? "arrow") : "none",
    tail_style: startsAtTail ? (it.tail_style ?? "none") : "none",
  };
  if (it.body != null) out.body = it.body;
  if (pts.length > 2) out.shaft = pts;
  return out;
}

function pieceObject(src: DrawingObject, absPoints: Pt[], id: string): DrawingObject {
  const rel = relative(absPoints);
  let item: DrawingObject["item"];
  if (src.item.kind === "arrow") {
    item = arrowPiece(src as DrawingObject & { item: ArrowItem }, absPoints, rel.points);
  } else {
    const s: StrokeItem = { kind: "stroke", points: rel.points, width: src.item.width, color: src.item.color };
    if (src.item.kind === "stroke" && src.item.highlighter) {
      s.highlighter = true;
      if (src.item.opacity != null) s.opacity = src.item.opacity;
    }
    item = s;
  }
  const { item: _drop, ...rest } = src;
  void _drop;
  return { ...rest, id, x: rel.x, y: rel.y, z: src.z, item } as DrawingObject;
}

function shortenStart(points: readonly Pt[], by: number): Pt[] {
  let remain = by;
  for (let i = 1; i < points.length; i++) {
    const seg = dist(points[i - 1], points[i]);
    if (seg >= remain) return [lerp(points[i - 1], points[i], seg === 0 ? 0 : remain / seg), ...points.slice(i)];
    remain -= seg;
  }
  return [points[points.length - 1]];
}

function thin(points: readonly Pt[], width: number): Pt[] {
  if (points.length < 3) return [...points];
  const step = Math.max(3, 0.4 * width);
  const kept: Pt[] = [points[0]];
  for (let i = 1; i < points.length - 1; i++) if (dist(points[i], kept[kept.length - 1]) >= step) kept.push(points[i]);
  const last = points[points.length - 1];
  const d = dist(last, kept[kept.length - 1]);
  if (kept.length > 1 && d < 0.45 * step) kept[kept.length - 1] = last;
  else kept.push(last);
  return kept;
}

/** Area erasing of a highlighter: the band is trimmed so its square ends clear the ring. */
export function highlighterTrim(
  o: DrawingObject & { item: StrokeItem },
  a: Pt,
  b: Pt,
  r: number,
): CanvasObject | null | "same" {
  const it = o.item;
  const reach = r + it.width / 2;
  const spacing = Math.max(0.75, r / 3);
  const runs = strokeRuns(it).map((run) => translate(run, o.x, o.y));
  let touched = false;
  const out: Pt[][] = [];
  for (const run of runs) {
    if (!runTouched(run, a, b, reach)) {
      out.push(run);
      continue;
    }
    touched = true;
    for (const piece of cutPieces(run, false, a, b, reach, spacing)) {
      let pts = piece.points;
      if (piece.cutStart) pts = shortenStart(pts, 0.55 * it.width);
      if (piece.cutEnd) pts = shortenStart([...pts].reverse(), 0.55 * it.width).reverse();
      pts = smoothPass(thin(pts, it.width), 1);
      if (keepable(pts)) out.push(pts);
    }
  }
  if (!touched) return "same";
  if (out.length === 0) return null;
  const e = extentOf(out.flat())!;
  const rel = out.map((run) => translate(run, -e.minX, -e.minY));
  const item: StrokeItem = { kind: "stroke", points: rel[0], width: it.width, color: it.color, highlighter: true };
  if (it.opacity != null) item.opacity = it.opacity;
  if (rel.length > 1) item.parts = rel.slice(1);
  return { ...o, x: e.minX, y: e.minY, item };
}

/** One eraser step from A to B; null when nothing changed. */
export function eraserPass(
  objects: readonly CanvasObject[],
  a: Pt,
  b: Pt,
  r: number,
  mode: EraserMode,
  makeId: () => string = () => newId("d"),
): CanvasObject[] | null {
  let changed = false;
  let out: CanvasObject[] = [];
  const foldAdds: [string, string[]][] = [];
  const segBox = grow(extentOf([a, b])!, r);
  for (const o of objects) {
    if (o.type !== "drawing") {
      out.push(o);
      continue;
    }
    const it = o.item;
    if (mode === "area" && it.kind === "stroke" && it.highlighter) {
      const res = highlighterTrim(o as DrawingObject & { item: StrokeItem }, a, b, r);
      if (res === "same") {
        out.push(o);
        continue;
      }
      changed = true;
      if (res) out.push(res);
      continue;
    }
    const m = it.kind === "stroke" ? fullPressureWidth(it.width, it.pressure) : it.width;
    const reach = r + m / 2;
    const outline = it.kind === "stroke" ? { points: translate(it.points, o.x, o.y), closed: false } : itemOutline(o);
    const runs = it.kind === "stroke" ? strokeRuns(it).map((run) => translate(run, o.x, o.y)) : [outline.points];
    const all = runs.flat();
    if (all.length === 0 || !rectsOverlap(grow(extentOf(all)!, m / 2), segBox)) {
      out.push(o);
      continue;
    }
    if (!runs.some((run) => runTouched(run, a, b, reach))) {
      out.push(o);
      continue;
    }
    changed = true;
    if (mode === "shape" || (it.kind === "shape" && it.fill)) continue;
    const pieces = cutPieces(outline.points, outline.closed, a, b, reach, Math.max(0.75, r / 3)).filter((p) =>
      keepable(p.points),
    );
    const ids: string[] = [];
    pieces.forEach((p, i) => {
      const id = i === 0 ? o.id : makeId();
      if (i > 0) ids.push(id);
      out.push(pieceObject(o, p.points, id));
    });
    if (ids.length > 0) foldAdds.push([o.id, ids]);
  }
  if (!changed) return null;
  for (const [id, ids] of foldAdds) out = alsoIn(out, id, ids);
  return out;
}
