// Pen pressure widths, the filled outlines of pressure and highlighter
// strokes, and the SVG path texts every drawing is emitted through.

import { arcLengths, num, type Pt } from "./points";

export function clampPressure(p: number | undefined): number {
  if (p === undefined || !Number.isFinite(p)) return 0.5;
  return Math.max(0, Math.min(1, p));
}

export function pressureHalfWidth(width: number, pressure: number): number {
  return width * (0.25 + 0.5 * clampPressure(pressure));
}

/** Width used for hit margins and bounds: the widest the stroke gets. */
export function fullPressureWidth(width: number, pressures: readonly number[] | undefined): number {
  if (!pressures || pressures.length === 0) return width;
  return width * (0.5 + Math.max(...pressures));
}

function roundCap(c: Pt, h: number, dir: number): Pt[] {
  const out: Pt[] = [];
  for (let k = 1; k <= 7; k++) {
    const a = dir + Math.PI / 2 - (k * Math.PI) / 8;
    out.push([c[0] + h * Math.cos(a), c[1] + h * Math.sin(a)]);
  }
  return out;
}

/** Closed polygon around a centre line; empty when none can be built. */
export function pressureOutline(
  points: readonly Pt[],
  pressures: readonly number[] | undefined,
  width: number,
  tapered = true,
): Pt[] {
  const n = points.length;
  if (n < 2 || !(width > 0)) return [];
  const s = arcLengths(points);
  const total = s[n - 1];
  if (!(total > 0.000001)) return [];
  const taper = tapered ? Math.min(width, total / 2) : 0;
  const left: Pt[] = [],
    right: Pt[] = [],
    half: number[] = [];
  for (let i = 0; i < n; i++) {
    const a = points[Math.max(0, i - 1)],
      b = points[Math.min(n - 1, i + 1)];
    let tx = b[0] - a[0],
      ty = b[1] - a[1];
    const len = Math.hypot(tx, ty);
    if (len < 1e-9) {
      tx = 1;
      ty = 0;
    } else {
      tx /= len;
      ty /= len;
    }
    const nx = -ty,
      ny = tx;
    let h = pressureHalfWidth(width, pressures && i < pressures.length ? pressures[i] : 0.5);
    let start = 1,
      end = 1;
    if (taper > 0 && s[i] < taper) {
      const u = s[i] / taper;
      start = u * (2 - u);
    }
    if (taper > 0 && total - s[i] < taper) {
      const v = (total - s[i]) / taper;
      end = (v - 1) ** 3 + 1;
    }
    h = Math.max(0.01, h * Math.min(start, end));
    half.push(h);
    left.push([points[i][0] + nx * h, points[i][1] + ny * h]);
    right.push([points[i][0] - nx * h, points[i][1] - ny * h]);
  }
  let poly: Pt[];
  if (tapered) {
    const endDir = Math.atan2(points[n - 1][1] - points[n - 2][1], points[n - 1][0] - points[n - 2][0]);
    const startDir = Math.atan2(points[0][1] - points[1][1], points[0][0] - points[1][0]);
    poly = [
      ...left,
      ...roundCap(points[n - 1], half[n - 1], endDir),
      ...right.reverse(),
      ...roundCap(points[0], half[0], startDir),
    ];
  } else {
    poly = [...left, ...right.reverse()];
  }
  if (poly.length < 3) return [];
  poly.push([poly[0][0], poly[0][1]]);
  return poly;
}

export function polygonPath(poly: readonly Pt[]): string {
  if (poly.length === 0) return "";
  const parts = [`M ${num(poly[0][0])} ${num(poly[0][1])}`];
  for (let i = 1; i < poly.length; i++) parts.push(`L ${num(poly[i][0])} ${num(poly[i][1])}`);
  parts.push("Z");
  return parts.join(" ");
}

/** Quadratic curves through the midpoints, so the line passes smoothly. */
export function centerLinePath(points: readonly Pt[]): string {
  const n = points.length;
  if (n === 0) return "";
  const first = `M ${num(points[0][0])} ${num(points[0][1])}`;
  if (n < 3) return n === 2 ? `${first} L ${num(points[1][0])} ${num(points[1][1])}` : first;
  const parts = [first];
  for (let i = 1; i <= n - 2; i++) {
    const mx = (points[i][0] + points[i + 1][0]) / 2,
      my = (points[i][1] + points[i + 1][1]) / 2;
    parts.push(`Q ${num(points[i][0])} ${num(points[i][1])} ${num(mx)} ${num(my)}`);
  }
  parts.push(`L ${num(points[n - 1][0])} ${num(points[n - 1][1])}`);
  return parts.join(" ");
}

export function arrowShaftPath(points: readonly Pt[]): string {
  return points.map((p, i) => `${i === 0 ? "M" : "L"} ${p[0].toFixed(2)} ${p[1].toFixed(2)}`).join(" ");
}

/** Square-ended bands of constant width, one polygon per run. */
export function highlighterOutline(runs: readonly (readonly Pt[])[], width: number): string {
  const paths: string[] = [];
  for (const run of runs) {
    const poly = pressureOutline(run, undefined, width, false);
    if (poly.length >= 3) paths.push(polygonPath(poly));
  }
  return paths.join(" ");
}
