// The outline of a drawing item in canvas units, as the eraser and the lasso
// see it. Only shapes are closed.

import type { DrawingObject, ShapeItem } from "../model";
import { bezierSamples } from "./arrow";
import { translate, type Pt } from "./points";

export function shapeOutline(s: Pick<ShapeItem, "shape" | "w" | "h">, ellipseSteps: number): Pt[] {
  const { w, h } = s;
  switch (s.shape) {
    case "ellipse": {
      const out: Pt[] = [];
      for (let k = 0; k <= ellipseSteps; k++) {
        const a = (2 * Math.PI * k) / ellipseSteps;
        out.push([w / 2 + (w / 2) * Math.cos(a), h / 2 + (h / 2) * Math.sin(a)]);
      }
      return out;
    }
    case "triangle":
      return [
        [w / 2, 0],
        [w, h],
        [0, h],
        [w / 2, 0],
      ];
    case "diamond":
      return [
        [w / 2, 0],
        [w, h / 2],
        [w / 2, h],
        [0, h / 2],
        [w / 2, 0],
      ];
    default:
      return [
        [0, 0],
        [w, 0],
        [w, h],
        [0, h],
        [0, 0],
      ];
  }
}

export function itemOutline(o: DrawingObject): { points: Pt[]; closed: boolean } {
  const it = o.item;
  if (it.kind === "stroke") return { points: translate(it.points, o.x, o.y), closed: false };
  if (it.kind === "arrow") {
    const path = it.shaft && it.shaft.length >= 2 ? it.shaft : bezierSamples(it, 32);
    return { points: translate(path, o.x, o.y), closed: false };
  }
  return { points: translate(shapeOutline(it, 64), o.x, o.y), closed: true };
}
