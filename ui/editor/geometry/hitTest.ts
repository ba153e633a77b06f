// Whether a drawing's ink comes near a rectangle. Shapes are hit only near
// their outline, not inside.

import type { DrawingObject } from "../model";
import { arrowPath } from "./arrow";
import { strokeRuns } from "./bounds";
import { shapeOutline } from "./itemOutline";
import { dist, lerp, translate, type Pt } from "./points";

function inkRuns(o: DrawingObject): Pt[][] {
  const it = o.item;
  if (it.kind === "stroke") {
    const runs = strokeRuns(it);
    return runs.length ? runs : it.points.length ? [it.points] : [];
  }
  if (it.kind === "arrow") return [arrowPath(it, 24)];
  return [shapeOutline(it, 48)];
}

export function rectHit(o: DrawingObject, minX: number, minY: number, maxX: number, maxY: number): boolean {
  const t = Math.max(1.4, o.item.width / 2);
  const near = (p: Pt) => {
    const dx = Math.max(minX - p[0], 0, p[0] - maxX);
    const dy = Math.max(minY - p[1], 0, p[1] - maxY);
    return Math.hypot(dx, dy) <= t;
  };
  for (const rel of inkRuns(o)) {
    const run = translate(rel, o.x, o.y);
    if (run.length === 1 && near(run[0])) return true;
    for (let i = 1; i < run.length; i++) {
      const n = Math.max(1, Math.ceil(dist(run[i - 1], run[i]) / 4));
      for (let k = 0; k <= n; k++) if (near(lerp(run[i - 1], run[i], k / n))) return true;
    }
  }
  return false;
}

/** A click tests a 4 × 4 box around the point. */
export function pointHit(o: DrawingObject, x: number, y: number): boolean {
  return rectHit(o, x - 2, y - 2, x + 2, y + 2);
}
