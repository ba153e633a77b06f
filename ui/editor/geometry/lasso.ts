// The lasso: which points it gathers, the closed polygon it draws, and which
// objects it holds.

import type { CanvasObject, DrawingObject } from "../model";
import { strokeRuns } from "./bounds";
import { itemOutline } from "./itemOutline";
import { densifyBy, dist, insidePolygon, normAngle, translate, type Pt, type Rect } from "./points";
import { smoothPass } from "./sampling";

/** Whether a lasso point (already 3.5 screen pixels from the last) is taken. */
export function lassoAccept(points: readonly Pt[], x: number, y: number): boolean {
  const n = points.length;
  if (n === 0) return true;
  const last = points[n - 1];
  if (dist(last, [x, y]) < 2.4) return false;
  if (n >= 2) {
    const prev = points[n - 2];
    const a1 = Math.atan2(last[1] - prev[1], last[0] - prev[0]);
    const a2 = Math.atan2(y - last[1], x - last[0]);
    if (Math.abs(normAngle(a2 - a1)) > 2.2 && dist(last, [x, y]) < 14) return false;
  }
  return true;
}

/** The smoothed lasso closed by a curve that leaves in the drawing's own direction. */
export function lassoPolygon(points: readonly Pt[]): Pt[] {
  const sm = smoothPass(points, 1);
  if (sm.length === 0) return [];
  const S = sm[0],
    E = sm[sm.length - 1];
  const gap = dist(E, S);
  if (gap < 8) return [...sm, S];
  let P = sm[0];
  let walked = 0;
  for (let i = sm.length - 1; i > 0; i--) {
    walked += dist(sm[i], sm[i - 1]);
    if (walked >= 32) {
      P = sm[i - 1];
      break;
    }
  }
  const o = Math.atan2(S[1] - E[1], S[0] - E[0]);
  const d = normAngle(Math.atan2(E[1] - P[1], E[0] - P[0]) - o);
  const dep = Math.abs(d) > 0.85 * Math.PI ? o : o + Math.max(-1.15, Math.min(1.15, d));
  const reach = Math.min(0.4 * gap, 96);
  const ctrl: Pt = [E[0] + Math.cos(dep) * reach, E[1] + Math.sin(dep) * reach];
  const f = Math.max(6, Math.min(16, Math.round(gap / 16)));
  const out = [...sm];
  for (let k = 1; k <= f; k++) {
    const t = k / f,
      u = 1 - t;
    out.push(
      k === f
        ? [S[0], S[1]]
        : [u * u * E[0] + 2 * u * t * ctrl[0] + t * t * S[0], u * u * E[1] + 2 * u * t * ctrl[1] + t * t * S[1]],
    );
  }
  return out;
}

function drawingSamples(o: DrawingObject): Pt[] {
  if (o.item.kind === "stroke") return strokeRuns(o.item).flatMap((run) => densifyBy(translate(run, o.x, o.y), 4));
  return densifyBy(itemOutline(o).points, 4);
}

/** Share of a drawing's ink samples inside the polygon. */
export function shareInside(o: DrawingObject, polygon: readonly Pt[]): number {
  const s = drawingSamples(o);
  if (s.length === 0) return 0;
  let n = 0;
  for (const p of s) if (insidePolygon(p, polygon)) n++;
  return n / s.length;
}

export function lassoMembers(
  objects: readonly CanvasObject[],
  polygon: readonly Pt[],
  bounds: (o: CanvasObject) => Rect,
): string[] {
  if (polygon.length < 3) return [];
  const out: string[] = [];
  for (const o of objects) {
    if (o.type === "drawing") {
      if (shareInside(o, polygon) >= 0.7) out.push(o.id);
    } else {
      const b = bounds(o);
      if (insidePolygon([b.x + b.w / 2, b.y + b.h / 2], polygon)) out.push(o.id);
    }
  }
  return out;
}
