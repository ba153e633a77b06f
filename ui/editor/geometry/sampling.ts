// Accepting pointer samples into a stroke under construction, and the
// smoothing passes applied to strokes and their previews.

import { clampPressure } from "./outline";
import { dist, type Pt } from "./points";

function clamp01(v: number): number {
  return Math.max(0, Math.min(1, v));
}

/**
 * Offers one pen sample (relative to the stroke's start). The sample is
 * blended toward the last point so pen jitter does not show; returns whether
 * a point was appended.
 */
export function penAppend(
  points: Pt[],
  pressures: number[] | null,
  x: number,
  y: number,
  pressure: number | undefined,
  minDist = 0.5,
): boolean {
  const start = points[0];
  if (start && points.length > 4 && dist(points[points.length - 1], start) > 12 && dist([x, y], start) < 2)
    return false;
  if (points.length === 0) {
    points.push([x, y]);
    if (pressures && pressure !== undefined) pressures.push(clampPressure(pressure));
    return true;
  }
  const last = points[points.length - 1];
  const cand: Pt = [0.28 * last[0] + 0.72 * x, 0.28 * last[1] + 0.72 * y];
  if (dist(cand, last) < minDist) return false;
  points.push(cand);
  if (pressures) {
    const lastP = pressures.length > 0 ? pressures[pressures.length - 1] : 0.5;
    const sample = pressure === undefined ? lastP : clampPressure(pressure);
    pressures.push(clamp01(0.28 * lastP + 0.72 * sample));
  }
  return true;
}

/** Mouse and touch: appended unsmoothed when at least 0.45 screen pixels away. */
export function mouseAppend(points: Pt[], x: number, y: number, zoom: number): boolean {
  const last = points[points.length - 1];
  if (last && dist(last, [x, y]) * zoom < 0.45) return false;
  points.push([x, y]);
  return true;
}

/** With Shift: a straight segment whose angle snaps to 45° steps within 8°. */
export function shiftSegment(start: Pt, end: Pt): Pt {
  const dx = end[0] - start[0],
    dy = end[1] - start[1];
  const len = Math.hypot(dx, dy);
  const ang = Math.atan2(dy, dx);
  const step = Math.PI / 4;
  const snapped = Math.round(ang / step) * step;
  if (Math.abs(ang - snapped) <= (8 * Math.PI) / 180) {
    return [start[0] + Math.cos(snapped) * len, start[1] + Math.sin(snapped) * len];
  }
  return [end[0], end[1]];
}

/** Every interior point becomes (prev + 2·point + next)/4, `passes` times. */
export function smoothPass(points: readonly Pt[], passes = 1): Pt[] {
  let cur = points.map((p) => [p[0], p[1]] as Pt);
  if (cur.length < 3) return cur;
  for (let k = 0; k < passes; k++) {
    const next = cur.map((p) => [p[0], p[1]] as Pt);
    for (let i = 1; i < cur.length - 1; i++) {
      next[i] = [
        (cur[i - 1][0] + 2 * cur[i][0] + cur[i + 1][0]) / 4,
        (cur[i - 1][1] + 2 * cur[i][1] + cur[i + 1][1]) / 4,
      ];
    }
    cur = next;
  }
  return cur;
}

function smoothNumbers(values: readonly number[]): number[] {
  if (values.length < 3) return [...values];
  const out = [...values];
  for (let i = 1; i < values.length - 1; i++) out[i] = (values[i - 1] + 2 * values[i] + values[i + 1]) / 4;
  return out;
}

export function penSmooth(
  points: readonly Pt[],
  pressures: readonly number[] | null,
): { points: Pt[]; pressures: number[] | null } {
  const pts = smoothPass(points, 1);
  const pr =
    pressures && pressures.length === points.length ? smoothNumbers(pressures) : pressures ? [...pressures] : null;
  return { points: pts, pressures: pr };
}
