// Recognises a three-sided bracket (⊓, ⊔ and their turns) drawn in one
// stroke and returns it squared up; null when the stroke is not one.

import { lineOf } from "./smartMeasures";
import { densify } from "./smartMeasures";
import { pathLength, type Pt } from "./points";

function acrossValues(b: readonly Pt[], u: Pt): number[] {
  const nx = -u[1],
    ny = u[0];
  return b.map((p) => (p[0] - b[0][0]) * nx + (p[1] - b[0][1]) * ny);
}

export function bracketShape(b: readonly Pt[]): Pt[] | null {
  const n = b.length;
  if (n < 8) return null;
  const first = b[0],
    last = b[n - 1];
  const ux = last[0] - first[0],
    uy = last[1] - first[1];
  const chord = Math.hypot(ux, uy);
  if (chord < 14) return null;
  let u: Pt = [ux / chord, uy / chord];
  for (let pass = 0; pass < 2; pass++) {
    const c = acrossValues(b, u);
    const base = (c[0] + c[n - 1]) / 2;
    const max = Math.max(...c),
      min = Math.min(...c);
    const far = Math.abs(max - base) >= Math.abs(min - base) ? max : min;
    const tol = Math.max(2, 0.35 * Math.abs(far - base));
    const side = b.filter((_, i) => Math.abs(c[i] - far) <= tol);
    if (side.length < 6) return null;
    const d = lineOf(side).d;
    u = d[0] * u[0] + d[1] * u[1] < 0 ? [-d[0], -d[1]] : d;
  }
  const nrm: Pt = [-u[1], u[0]];
  const a = b.map((p) => (p[0] - first[0]) * u[0] + (p[1] - first[1]) * u[1]);
  const c = acrossValues(b, u);
  const aF = a[0],
    aL = a[n - 1];
  const span = aL - aF;
  if (span < 14) return null;
  const g = (c[0] + c[n - 1]) / 2;
  const up = Math.max(...c) - g,
    down = g - Math.min(...c);
  const positive = up >= down;
  const S = positive ? Math.max(...c) : Math.min(...c);
  const C = Math.max(2.2, 0.06 * span, 0.12 * Math.abs(S - g));
  const near = c.filter((v) => Math.abs(v - S) <= C).sort((x, y) => x - y);
  const T = near[Math.floor(near.length / 2)];
  const E = Math.abs(T - g);
  if (E < 4 || E > 0.45 * span) return null;
  const endsGap = Math.abs(c[0] - c[n - 1]);
  if ((positive ? down : up) > C + endsGap / 2) return null;
  if (a.some((v) => v < aF - C || v > aL + C)) return null;
  if (endsGap > Math.max(C, 0.5 * E)) return null;
  const len = pathLength(b);
  if (len < 0.8 * (span + 2 * E) || len > 1.4 * (span + 2 * E)) return null;
  const lo = Math.min(T, g),
    hi = Math.max(T, g);
  const bins = new Set<number>();
  let legF = Infinity,
    legL = Infinity;
  for (let i = 0; i < n; i++) {
    const outsideSpan = Math.max(0, aF - a[i], a[i] - aL);
    const outsideBand = Math.max(0, lo - c[i], c[i] - hi);
    const dFar = Math.abs(c[i] - T) + outsideSpan;
    const dF = Math.abs(a[i] - aF) + outsideBand;
    const dL = Math.abs(a[i] - aL) + outsideBand;
    if (Math.min(dFar, dF, dL) > 1.25 * C) return null;
    if (Math.abs(c[i] - T) <= C) bins.add(Math.min(19, Math.max(0, Math.floor(((a[i] - aF) / span) * 20))));
    if (Math.abs(a[i] - aF) <= C) legF = Math.min(legF, Math.abs(c[i] - T));
    if (Math.abs(a[i] - aL) <= C) legL = Math.min(legL, Math.abs(c[i] - T));
  }
  if (bins.size < 17 || legF > 0.3 * E || legL > 0.3 * E) return null;
  const mid = (aF + aL) / 2;
  const M: Pt = [first[0] + u[0] * mid + nrm[0] * T, first[1] + u[1] * mid + nrm[1] * T];
  let u2 = u;
  const ang = Math.atan2(u[1], u[0]);
  const axis = Math.round(ang / (Math.PI / 2)) * (Math.PI / 2);
  if (Math.abs(ang - axis) <= (10 * Math.PI) / 180) u2 = [Math.round(Math.cos(axis)), Math.round(Math.sin(axis))];
  const n2: Pt = [-u2[1], u2[0]];
  const place = (al: number, ga: number): Pt => [
    M[0] + u2[0] * (al - mid) + n2[0] * (ga - T),
    M[1] + u2[1] * (al - mid) + n2[1] * (ga - T),
  ];
  return densify([place(aF, g), place(aF, T), place(aL, T), place(aL, g)]);
}
