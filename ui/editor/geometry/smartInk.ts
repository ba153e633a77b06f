// Smart ink: lightly straightens lines and tidies polygons and ellipses while
// leaving writing as written. Every test here errs toward leaving the ink
// alone: a stroke that crosses itself or mixes straight and curved sides is
// never turned into a clean shape.

import { bracketShape } from "./smartBracket";
import {
  angleCorners,
  bend,
  boxSize,
  densify,
  ellipseResidual,
  ellipseTidy,
  jointTurn,
  joinSides,
  lineOf,
  perSideFit,
  resample,
  slices,
  speedCorners,
  straighten,
  type Line,
} from "./smartMeasures";
import { arcLengths, dist, extentOf, normAngle, pathLength, segmentsCross, type Pt } from "./points";
import { smoothPass } from "./sampling";

export function isWavy(a: readonly Pt[]): boolean {
  const len = pathLength(a);
  if (a.length < 10 || len < 28) return false;
  let r = 0,
    reversals = 0;
  for (let i = 1; i < a.length - 1; i++) {
    const t = normAngle(
      Math.atan2(a[i + 1][1] - a[i][1], a[i + 1][0] - a[i][0]) -
        Math.atan2(a[i][1] - a[i - 1][1], a[i][0] - a[i - 1][0]),
    );
    if (Math.abs(t) > 0.45 && r !== 0 && Math.sign(t) !== Math.sign(r)) reversals++;
    if (Math.abs(t) > 0.28) r = t;
  }
  const e = extentOf(a)!;
  const w = e.maxX - e.minX,
    h = e.maxY - e.minY;
  if (dist(a[0], a[a.length - 1]) < Math.max(14, 0.12 * len) && w > 36 && h > 36) return false;
  return reversals >= 3 && reversals / (len / 42) > 0.5 && h < 150;
}

function segDir(r: readonly Pt[], k: number): number {
  return Math.atan2(r[k + 1][1] - r[k][1], r[k + 1][0] - r[k][0]);
}

/** True when the stroke crosses or doubles back on itself: no clean shape. */
export function isScribble(r: readonly Pt[]): boolean {
  const n = r.length;
  const len = pathLength(r);
  if (n < 8 || len < 24) return false;
  const s = arcLengths(r);
  const endGap = dist(r[0], r[n - 1]);
  const closed = endGap <= Math.max(28, 0.22 * len);
  const o = Math.max(16, endGap + 6);
  if (closed) {
    for (let i = 0; i < n; i++) {
      if (s[i] >= 36 && len - s[i] >= 36 && (dist(r[i], r[0]) <= o || dist(r[i], r[n - 1]) <= o)) return true;
    }
  }
  const exempt = (i: number, j: number) => closed && s[i] <= 26 && len - s[j] <= 26;
  for (let i = 0; i + 1 < n; i++) {
    for (let j = i + 2; j + 1 < n; j++) {
      if (s[j] - s[i] < 24 || exempt(i, j + 1)) continue;
      if (segmentsCross(r[i], r[i + 1], r[j], r[j + 1])) return true;
    }
  }
  // c[j]: absolute turning summed over the points 1..j.
  const c = [0];
  for (let k = 1; k < n - 1; k++) c.push(c[k - 1] + Math.abs(normAngle(segDir(r, k) - segDir(r, k - 1))));
  c.push(c[n - 2]);
  for (let i = 1; i < n; i++) {
    for (let k = 0; k < i; k++) {
      const l = s[i] - s[k];
      if (l < 32 || exempt(k, i) || (closed && len - l < 110)) continue;
      const d = dist(r[i], r[k]);
      if (d > 14) continue;
      const mid = r[Math.floor((i + k) / 2)];
      if (dist(mid, r[k]) < 16) continue;
      if (Math.abs(normAngle(segDir(r, k) - segDir(r, i - 1))) > 2.98) return true;
      const turning = c[i - 1] - c[k];
      if ((d <= 12 && turning > 4.2) || (d <= 5 && dist(mid, r[k]) > 28 && l > 70)) return true;
    }
  }
  return false;
}

export interface Sides {
  sides: Pt[][];
  closed: boolean;
  sharpJoin: boolean;
  corners: number[];
  dropped: boolean;
}

export function sidesOf(r: readonly Pt[], k: readonly number[], rawLength: number): Sides | null {
  const n = r.length;
  if (n < 4) return null;
  const closed = dist(r[0], r[n - 1]) <= Math.max(28, 0.22 * rawLength);
  const sharpJoin = closed && jointTurn(r) > 0.9;
  const corners = sharpJoin ? k.filter((i) => dist(r[i], r[0]) >= 18 && dist(r[i], r[n - 1]) >= 18) : [...k];
  const count = corners.length + (sharpJoin ? 1 : 0);
  if (closed && (count === 3 || count === 4)) {
    if (sharpJoin) return { sides: slices(r, [0, ...corners, n - 1]), closed, sharpJoin, corners, dropped: false };
    const sides = slices(r, corners);
    const tail = r.slice(corners[corners.length - 1]);
    const head = r.slice(0, corners[0] + 1);
    const seam = dist(r[n - 1], r[0]) <= 1.5 ? head.slice(1) : head;
    sides.push([...tail, ...seam]);
    return { sides, closed, sharpJoin, corners, dropped: false };
  }
  if (!closed && corners.length >= 2 && corners.length <= 5) {
    const all = slices(r, [0, ...corners, n - 1]);
    const sides = all.filter((s) => pathLength(s) >= 12);
    return { sides, closed, sharpJoin, corners, dropped: sides.length !== all.length };
  }
  return null;
}

export function sidesMixed(sides: readonly Pt[][]): boolean {
  const long = sides.filter((s) => s.length >= 4 && pathLength(s) > 28);
  return long.some((s) => bend(s) < 0.08) && long.some((s) => bend(s) > 0.1);
}

function intersect(a: Line, b: Line): Pt | null {
  const det = a.d[0] * b.d[1] - a.d[1] * b.d[0];
  if (Math.abs(det) < Math.sin((12 * Math.PI) / 180)) return null;
  const t = ((b.c[0] - a.c[0]) * b.d[1] - (b.c[1] - a.c[1]) * b.d[0]) / det;
  return [a.c[0] + a.d[0] * t, a.c[1] + a.d[1] * t];
}

function project(p: Pt, l: Line): Pt {
  const t = (p[0] - l.c[0]) * l.d[0] + (p[1] - l.c[1]) * l.d[1];
  return [l.c[0] + l.d[0] * t, l.c[1] + l.d[1] * t];
}

const DEG = Math.PI / 180;

export function polygonFromLines(sides: readonly Pt[][], closed: boolean): Pt[] | null {
  if (sides.length < 2 || sides.some((s) => s.length < 2)) return null;
  const lines = sides.map(lineOf);
  for (const l of lines) {
    const a = Math.atan2(l.d[1], l.d[0]);
    const axis = Math.round(a / (Math.PI / 2)) * (Math.PI / 2);
    if (Math.abs(normAngle(a - axis)) <= 7 * DEG) l.d = [Math.round(Math.cos(axis)), Math.round(Math.sin(axis))];
  }
  for (let i = 1; i < lines.length; i++) {
    const prev = lines[i - 1].d,
      cur = lines[i].d;
    const ang = normAngle(Math.atan2(cur[1], cur[0]) - Math.atan2(prev[1], prev[0]));
    if (Math.abs(Math.abs(ang) - Math.PI / 2) <= 8 * DEG) {
      const s = Math.sign(ang);
      lines[i].d = [-prev[1] * s, prev[0] * s];
    }
  }
  const verts: Pt[] = [];
  if (closed) {
    for (let i = 0; i < lines.length; i++) {
      const v = intersect(lines[(i + lines.length - 1) % lines.length], lines[i]);
      if (!v) return null;
      verts.push(v);
    }
  } else {
    verts.push(project(sides[0][0], lines[0]));
    for (let i = 1; i < lines.length; i++) {
      const v = intersect(lines[i - 1], lines[i]);
      if (!v) return null;
      verts.push(v);
    }
    const lastSide = sides[sides.length - 1];
    verts.push(project(lastSide[lastSide.length - 1], lines[lines.length - 1]));
  }
  // A vertex far from where the hand turned means the lines do not describe the shape.
  for (let i = closed ? 0 : 1; i < sides.length; i++) {
    const side = sides[i];
    const prev = sides[(i + sides.length - 1) % sides.length];
    const tol = Math.max(10, 0.3 * Math.min(pathLength(side), pathLength(prev)));
    if (dist(verts[i], side[0]) > tol) return null;
  }
  if (closed) verts.push([verts[0][0], verts[0][1]]);
  return densify(verts);
}

export function recognisePolygon(r: readonly Pt[], k: readonly number[], rawLength: number): Pt[] | null {
  if (r.length < 4 || isScribble(r)) return null;
  const s = sidesOf(r, k, rawLength);
  if (!s || s.sides.length === 0 || sidesMixed(s.sides)) return null;
  const { sides } = s;
  if (s.closed) {
    const { w, h } = boxSize(r);
    if (ellipseResidual(r) < 0.11 && w > 20 && h > 20) return null;
    if (sides.some((side) => side.length >= 4 && pathLength(side) > 28 && bend(side) > 0.42)) return null;
    if (sides.every((side) => bend(side) < 0.12)) {
      const poly = polygonFromLines(sides, true);
      if (poly) return poly;
    }
    const out = joinSides(sides.map((side) => straighten(side, 0.92)));
    if (!s.sharpJoin && out.length > 0) out[out.length - 1] = [out[0][0], out[0][1]];
    return out.length >= 2 ? out : null;
  }
  if (!s.dropped && sides.every((side) => bend(side) < 0.1)) {
    const poly = polygonFromLines(sides, false);
    if (poly) return poly;
  }
  if (sides.length >= 2 && sides.filter((side) => bend(side) < 0.38).length >= Math.ceil(0.6 * sides.length)) {
    return perSideFit(r, s.corners, true);
  }
  return null;
}

function nearestIndex(points: readonly Pt[], p: Pt): number {
  let best = 0,
    bd = Infinity;
  for (let i = 0; i < points.length; i++) {
    const d = dist(points[i], p);
    if (d < bd) {
      bd = d;
      best = i;
    }
  }
  return best;
}

/** Smart ink over absolute points; returns the stroke's new absolute points. */
export function smartInk(p: readonly Pt[], times: readonly number[] | null): Pt[] {
  const L = pathLength(p);
  if (p.length < 2 || L < 10) return p.map((q) => [q[0], q[1]] as Pt);
  const r = resample(p, 3.2);
  const bracket = bracketShape(resample(p, 1));
  if (bracket) return bracket;
  const a = smoothPass(r, 1);
  if (isWavy(a)) return smoothPass(a, 1);
  const x = isScribble(r);
  const k = angleCorners(r);
  if (!x) {
    const poly = recognisePolygon(r, k, L);
    if (poly) return poly;
  }
  const q = [...new Set(speedCorners(p, times).map((i) => nearestIndex(a, p[i])))]
    .filter((i) => i > 2 && i < a.length - 3)
    .sort((m, n) => m - n);
  if (!x) {
    const s = sidesOf(r, k, L);
    const mixed = s ? sidesMixed(s.sides) : false;
    const closedish = dist(a[0], a[a.length - 1]) < Math.max(26, 0.19 * L);
    const { w, h } = boxSize(a);
    if (!mixed && closedish && L > 36 && q.length <= 2 && w > 18 && h > 18) {
      const e = ellipseResidual(a);
      if (e < 0.34) return ellipseTidy(a, e < 0.16 ? 0.74 : 0.52);
    }
  }
  return perSideFit(a, q, false);
}
