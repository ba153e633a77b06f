// Arrow geometry: the path an arrow follows, its head size and polygon, the
// shaft shortened under the head, and the head points that count for bounds.

import type { ArrowItem } from "../model";
import { dist, lerp, pathLength, type Pt } from "./points";

/** The points of an arrow a drag can move, in the order their handles are drawn. */
export const CTRL_POINTS = ["tail", "head", "c1", "c2"] as const;
export type CtrlPoint = (typeof CTRL_POINTS)[number];

export function headSize(span: number, width: number): number {
  const n = Math.max(8, 6 + 2.5 * width);
  return span > 1 ? Math.min(n, 0.4 * span) : Math.max(3, 1.6 * width);
}

export function bezierPoint(a: Pt, b: Pt, c: Pt, d: Pt, t: number): Pt {
  const u = 1 - t;
  const k0 = u * u * u,
    k1 = 3 * u * u * t,
    k2 = 3 * u * t * t,
    k3 = t * t * t;
  return [k0 * a[0] + k1 * b[0] + k2 * c[0] + k3 * d[0], k0 * a[1] + k1 * b[1] + k2 * c[1] + k3 * d[1]];
}

export function bezierSamples(item: Pick<ArrowItem, "tail" | "c1" | "c2" | "head">, steps: number): Pt[] {
  const out: Pt[] = [];
  for (let k = 0; k <= steps; k++) out.push(bezierPoint(item.tail, item.c1, item.c2, item.head, k / steps));
  return out;
}

/** The drawn shaft when there is one, else the curve at 28 steps. */
export function arrowPath(item: ArrowItem, steps = 28): Pt[] {
  if (item.shaft && item.shaft.length >= 2) return item.shaft;
  return bezierSamples(item, steps);
}

/** The point the head is measured from, walking back from the tip. */
export function headBase(path: readonly Pt[], width: number): Pt {
  const tip = path[path.length - 1];
  const span = pathLength(path);
  const want = Math.max(3, headSize(span, width));
  for (let i = path.length - 2; i >= 0; i--) {
    const d = dist(path[i], tip);
    if (d >= want) {
      const after = path[i + 1];
      const da = dist(after, tip);
      const t = d === da ? 0 : (want - da) / (d - da);
      const from = lerp(after, path[i], Math.max(0, Math.min(1, t)));
      return dist(from, tip) < 0.001 ? path[0] : from;
    }
  }
  return path[0];
}

const DRAWN: Pt[] = [
  [0, 0.07],
  [-0.37, 0.31],
  [-0.65, 0.5],
  [-0.92, 0.58],
  [-0.96, 0.39],
  [-0.69, 0.21],
  [-0.48, 0.07],
  [-0.42, -0.04],
  [-0.61, -0.13],
  [-0.85, -0.25],
  [-0.88, -0.4],
  [-0.8, -0.42],
  [-0.53, -0.34],
  [-0.18, -0.19],
  [0, -0.04],
];

function noise(t: number): number {
  const v = Math.sin(12.9898 * t) * 43758.5453;
  return v - Math.floor(v);
}

/** Head polygon; a "drawn" head jitters by a seed of its own points only. */
export function headPolygon(from: Pt, tip: Pt, width: number, style: string, span: number): Pt[] {
  let ux = tip[0] - from[0],
    uy = tip[1] - from[1];
  const len = Math.hypot(ux, uy) || 1;
  ux /= len;
  uy /= len;
  const vx = -uy,
    vy = ux;
  const c = headSize(Math.max(dist(tip, from), span), width);
  if (style === "drawn") {
    const q = tip[0] * 12.3 + tip[1] * 4.7 + from[0] * 0.3 + from[1];
    return DRAWN.map(([along, across], k) => {
      const ja = k === 0 || k === 14 ? 0 : (noise(q + 2.2 * k) - 0.5) * 0.08;
      const jc = (noise(q + 2.2 * k + 9.1) - 0.5) * 0.08;
      const a = Math.min(0, along + ja);
      const b = (across + jc) * 0.6;
      return [tip[0] + ux * a * c + vx * b * c, tip[1] + uy * a * c + vy * b * c] as Pt;
    });
  }
  const f = (style === "open" ? 0.42 : 0.36) * c;
  const base: Pt = [tip[0] - ux * c, tip[1] - uy * c];
  return [
    [tip[0], tip[1]],
    [base[0] + vx * f, base[1] + vy * f],
    [base[0] - vx * f, base[1] - vy * f],
  ];
}

/** The style a head is drawn with: unknown values draw as "full". */
export function drawnStyle(style: string | undefined): "none" | "open" | "drawn" | "full" {
  return style === "none" || style === "open" || style === "drawn" ? style : "full";
}

/** Cuts `length` off the end of a path. */
export function shortenEnd(path: readonly Pt[], length: number): Pt[] {
  if (!(length > 0.5)) return [...path];
  const pts = [...path];
  let remain = length;
  while (pts.length >= 2) {
    const a = pts[pts.length - 2],
      b = pts[pts.length - 1];
    const seg = dist(a, b);
    if (seg < remain - 0.01) {
      pts.pop();
      remain -= seg;
      continue;
    }
    pts[pts.length - 1] = seg > 0 ? lerp(b, a, Math.min(1, remain / seg)) : b;
    break;
  }
  return pts.length < 2 ? [path[0], path[1]] : pts;
}

export interface ArrowParts {
  shafts: Pt[][];
  shaftWidth: number;
  head: { kind: "none" } | { kind: "open"; lines: [Pt, Pt][]; width: number } | { kind: "fill"; polygon: Pt[] };
  tail: Pt[] | null;
}

function offsetPath(path: readonly Pt[], by: number): Pt[] {
  return path.map((p, i) => {
    const a = path[Math.max(0, i - 1)],
      b = path[Math.min(path.length - 1, i + 1)];
    let tx = b[0] - a[0],
      ty = b[1] - a[1];
    const l = Math.hypot(tx, ty) || 1;
    tx /= l;
    ty /= l;
    return [p[0] - ty * by, p[1] + tx * by] as Pt;
  });
}

/** Everything an arrow element draws, in item units. */
export function arrowParts(item: ArrowItem): ArrowParts {
  const path = arrowPath(item);
  const w = item.width;
  const style = drawnStyle(item.head_style);
  const span = pathLength(path);
  const o = style === "none" ? 0 : headSize(span, w);
  const line = shortenEnd(path, (style === "open" ? 0.2 : 0.62) * o);
  let shafts: Pt[][], shaftWidth: number;
  if (item.body === "double") {
    const c = Math.max(1.05 * w, 2.6);
    shafts = [offsetPath(line, c / 2), offsetPath(line, -c / 2)];
    shaftWidth = Math.max(0.6, 0.5 * w);
  } else {
    shafts = [line];
    shaftWidth = w;
  }
  const tip = path[path.length - 1];
  let head: ArrowParts["head"] = { kind: "none" };
  if (style !== "none") {
    const from = headBase(path, w);
    const poly = headPolygon(from, tip, w, style, span);
    head =
      style === "open"
        ? {
            kind: "open",
            lines: [
              [poly[0], poly[1]],
              [poly[0], poly[2]],
            ],
            width: Math.max(1.1, 0.8 * w),
          }
        : { kind: "fill", polygon: poly };
  }
  const tail =
    item.tail_style === "arrow" ? headPolygon(item.c1, item.tail, w, "full", dist(item.tail, item.c1)) : null;
  return { shafts, shaftWidth, head, tail };
}

/** Head polygons that widen an arrow's bounds. */
export function headPointsForBounds(item: ArrowItem): Pt[] {
  const out: Pt[] = [];
  const path = arrowPath(item);
  if (item.head_style !== "none") {
    const from = headBase(path, item.width);
    out.push(...headPolygon(from, path[path.length - 1], item.width, drawnStyle(item.head_style), pathLength(path)));
  }
  if (item.tail_style === "arrow") {
    const ends =
      item.shaft && item.shaft.length >= 2
        ? dist(item.shaft[0], item.shaft[item.shaft.length - 1])
        : dist(item.tail, item.head);
    out.push(...headPolygon(item.c1, item.tail, item.width, "full", ends));
  }
  return out;
}
