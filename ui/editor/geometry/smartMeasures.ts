// Measures smart ink decides by: resampling, arms and turns, corners, bends,
// one-sidedness, and the fitting of straight and curved sides.

import { dist, extentOf, lerp, normAngle, pointSegDist, type Pt } from "./points";
import { smoothPass } from "./sampling";

export function resample(points: readonly Pt[], d: number): Pt[] {
  if (points.length === 0) return [];
  const out: Pt[] = [[points[0][0], points[0][1]]];
  let carry = 0; // arc length covered since the last emitted point
  for (let i = 1; i < points.length; i++) {
    const a = points[i - 1],
      b = points[i];
    const seg = dist(a, b);
    if (seg === 0) continue;
    let pos = d - carry;
    while (pos <= seg) {
      out.push(lerp(a, b, pos / seg));
      pos += d;
    }
    carry = seg - (pos - d);
  }
  const last = points[points.length - 1];
  if (dist(out[out.length - 1], last) > 0.5) out.push([last[0], last[1]]);
  else out[out.length - 1] = [last[0], last[1]];
  return out;
}

export function densify(points: readonly Pt[]): Pt[] {
  if (points.length < 2) return points.map((p) => [p[0], p[1]] as Pt);
  const out: Pt[] = [[points[0][0], points[0][1]]];
  for (let i = 1; i < points.length; i++) {
    const n = Math.max(1, Math.round(dist(points[i - 1], points[i]) / 3));
    for (let k = 1; k <= n; k++) out.push(lerp(points[i - 1], points[i], k / n));
  }
  return out;
}

/** End index of the arm from i in direction dir, or -1 when it is too short. */
export function armEnd(points: readonly Pt[], i: number, dir: 1 | -1): number {
  let sum = 0,
    j = i;
  while (sum < 16) {
    const k = j + dir;
    if (k < 0 || k >= points.length) break;
    sum += dist(points[j], points[k]);
    j = k;
  }
  return sum >= 8.8 ? j : -1;
}

function angleOf(a: Pt, b: Pt): number {
  return Math.atan2(b[1] - a[1], b[0] - a[0]);
}

export function turnAt(points: readonly Pt[], i: number): number | null {
  const b = armEnd(points, i, -1),
    f = armEnd(points, i, 1);
  if (b < 0 || f < 0) return null;
  return Math.abs(normAngle(angleOf(points[i], points[f]) - angleOf(points[b], points[i])));
}

export function angleCorners(points: readonly Pt[]): number[] {
  const cands: { i: number; t: number }[] = [];
  for (let i = 2; i <= points.length - 3; i++) {
    const t = turnAt(points, i);
    if (t !== null && t > 0.9) cands.push({ i, t });
  }
  cands.sort((a, b) => b.t - a.t);
  const kept: number[] = [];
  for (const c of cands) if (kept.every((k) => dist(points[k], points[c.i]) > 20)) kept.push(c.i);
  return kept.sort((a, b) => a - b);
}

export function jointTurn(points: readonly Pt[]): number {
  const last = points.length - 1;
  const b = armEnd(points, last, -1),
    f = armEnd(points, 0, 1);
  if (b < 0 || f < 0) return 0;
  return Math.abs(normAngle(angleOf(points[0], points[f]) - angleOf(points[b], points[last])));
}

export function speedCorners(points: readonly Pt[], times: readonly number[] | null): number[] {
  const timed = times !== null && times.length === points.length;
  const speed = (k: number) => dist(points[k], points[k + 1]) / (timed ? Math.max(8, times![k + 1] - times![k]) : 16);
  const kept: number[] = [];
  for (let i = 2; i <= points.length - 3; i++) {
    const t = Math.abs(normAngle(angleOf(points[i], points[i + 1]) - angleOf(points[i - 2], points[i - 1])));
    if (t > 0.62 && (speed(i) < 0.78 * speed(i - 1) || t > 1.2)) {
      if (kept.length === 0 || dist(points[kept[kept.length - 1]], points[i]) > 16) kept.push(i);
    }
  }
  return kept;
}

export function bend(run: readonly Pt[]): number {
  if (run.length < 3) return 0;
  const a = run[0],
    b = run[run.length - 1];
  const len = dist(a, b) || 1;
  let m = 0;
  for (const p of run) m = Math.max(m, pointSegDist(p, a, b));
  return m / len;
}

export function oneSided(run: readonly Pt[]): boolean {
  const a = run[0],
    b = run[run.length - 1];
  const cx = b[0] - a[0],
    cy = b[1] - a[1];
  let pos = 0,
    neg = 0;
  for (let i = 1; i < run.length - 1; i++) {
    const c = cx * (run[i][1] - a[1]) - cy * (run[i][0] - a[0]);
    if (c > 1.5) pos++;
    else if (c < -1.5) neg++;
  }
  const n = pos + neg;
  return n >= 3 && Math.max(pos, neg) > 0.85 * n;
}

export function straighten(run: readonly Pt[], f: number): Pt[] {
  const n = run.length;
  const a = run[0],
    b = run[n - 1];
  return run.map((p, k) => {
    if (k === 0 || k === n - 1) return [p[0], p[1]] as Pt;
    return lerp(p, lerp(a, b, k / (n - 1)), f);
  });
}

function circleThrough(a: Pt, b: Pt, c: Pt): { cx: number; cy: number; r: number } | null {
  const d = 2 * (a[0] * (b[1] - c[1]) + b[0] * (c[1] - a[1]) + c[0] * (a[1] - b[1]));
  if (Math.abs(d) < 0.001) return null;
  const a2 = a[0] ** 2 + a[1] ** 2,
    b2 = b[0] ** 2 + b[1] ** 2,
    c2 = c[0] ** 2 + c[1] ** 2;
  const cx = (a2 * (b[1] - c[1]) + b2 * (c[1] - a[1]) + c2 * (a[1] - b[1])) / d;
  const cy = (a2 * (c[0] - b[0]) + b2 * (a[0] - c[0]) + c2 * (b[0] - a[0])) / d;
  const r = Math.hypot(a[0] - cx, a[1] - cy);
  if (r < 6 || r > 6000) return null;
  return { cx, cy, r };
}

export function arcFit(run: readonly Pt[], f: number): Pt[] {
  const n = run.length;
  const a = run[0],
    b = run[n - 1];
  let mi = 0,
    md = -1;
  for (let i = 0; i < n; i++) {
    const d = pointSegDist(run[i], a, b);
    if (d > md) {
      md = d;
      mi = i;
    }
  }
  const circle = circleThrough(a, run[mi], b);
  if (!circle) return straighten(run, f);
  const { cx, cy, r } = circle;
  const start = Math.atan2(a[1] - cy, a[0] - cx);
  const d = normAngle(Math.atan2(b[1] - cy, b[0] - cx) - start);
  const m = normAngle(Math.atan2(run[mi][1] - cy, run[mi][0] - cx) - start);
  const lo = Math.min(0, d) - 0.08,
    hi = Math.max(0, d) + 0.08;
  const sweep = m >= lo && m <= hi ? d : d > 0 ? d - 2 * Math.PI : d + 2 * Math.PI;
  const limit = Math.max(6, 0.35 * dist(a, b));
  const out: Pt[] = [];
  for (let k = 0; k < n; k++) {
    if (k === 0 || k === n - 1) {
      out.push([run[k][0], run[k][1]]);
      continue;
    }
    const ang = start + (k / (n - 1)) * sweep;
    const target: Pt = [cx + r * Math.cos(ang), cy + r * Math.sin(ang)];
    const moved = lerp(run[k], target, f);
    if (dist(moved, run[k]) > limit) return smoothPass(run, 1);
    out.push(moved);
  }
  return out;
}

function box(points: readonly Pt[]) {
  const e = extentOf(points)!;
  return {
    cx: (e.minX + e.maxX) / 2,
    cy: (e.minY + e.maxY) / 2,
    rx: Math.max(0.5, (e.maxX - e.minX) / 2),
    ry: Math.max(0.5, (e.maxY - e.minY) / 2),
    w: e.maxX - e.minX,
    h: e.maxY - e.minY,
  };
}

export function ellipseResidual(points: readonly Pt[]): number {
  const { cx, cy, rx, ry } = box(points);
  let sum = 0;
  for (const [x, y] of points) sum += Math.abs(Math.hypot((x - cx) / rx, (y - cy) / ry) - 1);
  return sum / points.length;
}

export function ellipseTidy(points: readonly Pt[], f: number): Pt[] {
  const { cx, cy, rx, ry } = box(points);
  const out = points.map(([x, y]) => {
    const a = Math.atan2((y - cy) / ry, (x - cx) / rx);
    return lerp([x, y], [cx + rx * Math.cos(a), cy + ry * Math.sin(a)], f);
  });
  out[out.length - 1] = [out[0][0], out[0][1]];
  return out;
}

export function boxSize(points: readonly Pt[]): { w: number; h: number } {
  const { w, h } = box(points);
  return { w, h };
}

/** Slices between consecutive boundaries; each joint belongs to both sides. */
export function slices(points: readonly Pt[], boundaries: readonly number[]): Pt[][] {
  const out: Pt[][] = [];
  for (let i = 1; i < boundaries.length; i++) out.push(points.slice(boundaries[i - 1], boundaries[i] + 1));
  return out;
}

/** Joins sides, dropping each joint's duplicate from the later side. */
export function joinSides(sides: readonly Pt[][]): Pt[] {
  const out: Pt[] = [];
  for (const s of sides) {
    const from = out.length > 0 && s.length > 0 && dist(out[out.length - 1], s[0]) < 1e-9 ? 1 : 0;
    out.push(...s.slice(from));
  }
  return out;
}

export function perSideFit(points: readonly Pt[], corners: readonly number[], forced: boolean): Pt[] {
  const sides = slices(points, [0, ...corners, points.length - 1]);
  const fitted: Pt[][] = [];
  for (const side of sides) {
    if (side.length < 2) continue;
    if (forced) {
      fitted.push(straighten(side, 0.92));
      continue;
    }
    const b = bend(side);
    const one = oneSided(side);
    if (b < 0.05) fitted.push(straighten(side, b < 0.02 ? 0.9 : 0.74));
    else if (one && b < 0.16) fitted.push(arcFit(side, 0.66));
    else if (one && b < 0.32) fitted.push(arcFit(smoothPass(side, 1), 0.42));
    else fitted.push(smoothPass(side, 2));
  }
  const out = joinSides(fitted);
  return out.length < 2 ? smoothPass(points, 1) : out;
}

export interface Line {
  c: Pt;
  d: Pt; // unit direction from the side's first toward its last point
}

export function lineOf(side: readonly Pt[]): Line {
  const cut = Math.floor(side.length * 0.15);
  const pts = side.length - 2 * cut >= 3 ? side.slice(cut, side.length - cut) : side;
  let cx = 0,
    cy = 0;
  for (const p of pts) {
    cx += p[0];
    cy += p[1];
  }
  cx /= pts.length;
  cy /= pts.length;
  let sxx = 0,
    syy = 0,
    sxy = 0;
  for (const p of pts) {
    sxx += (p[0] - cx) ** 2;
    syy += (p[1] - cy) ** 2;
    sxy += (p[0] - cx) * (p[1] - cy);
  }
  const ang = 0.5 * Math.atan2(2 * sxy, sxx - syy);
  let d: Pt = [Math.cos(ang), Math.sin(ang)];
  const a = side[0],
    b = side[side.length - 1];
  if ((b[0] - a[0]) * d[0] + (b[1] - a[1]) * d[1] < 0) d = [-d[0], -d[1]];
  return { c: [cx, cy], d };
}
