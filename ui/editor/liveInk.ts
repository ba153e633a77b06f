// Draws the stroke under construction on the live-ink canvas, with the same
// smoothing and outline rules as the finished stroke. The canvas covers only
// the stroke's region, grown in 160-device-pixel margins, so it is rarely
// resized and never as large as the view without need.

import type { Camera } from "./camera";
import { displayPoints, type StrokeDraft } from "./geometry/finish";
import { pressureOutline } from "./geometry/outline";
import type { Pt } from "./geometry/points";

/** A region of the wrap in device pixels. */
export interface InkRegion {
  x: number;
  y: number;
  w: number;
  h: number;
}

export const INK_MARGIN = 160;

/** The region holding `box`: the old one when it does, else both grown by 160·d and rounded outward. */
export function growInkRegion(old: InkRegion | null, box: InkRegion, d: number): InkRegion {
  if (old && box.x >= old.x && box.y >= old.y && box.x + box.w <= old.x + old.w && box.y + box.h <= old.y + old.h)
    return old;
  const x0 = Math.min(box.x, old?.x ?? Infinity),
    y0 = Math.min(box.y, old?.y ?? Infinity);
  const x1 = Math.max(box.x + box.w, old ? old.x + old.w : -Infinity),
    y1 = Math.max(box.y + box.h, old ? old.y + old.h : -Infinity);
  const m = INK_MARGIN * d;
  const x = Math.floor(x0 - m),
    y = Math.floor(y0 - m);
  return { x, y, w: Math.ceil(x1 + m) - x, h: Math.ceil(y1 + m) - y };
}

const regions = new WeakMap<HTMLCanvasElement, InkRegion>();

export function drawLiveInk(canvas: HTMLCanvasElement, draft: StrokeDraft | null, cam: Camera, dpr: number): void {
  const ctx = canvas.getContext("2d");
  if (!ctx) return;
  if (!draft) {
    const old = regions.get(canvas);
    if (old) ctx.clearRect(0, 0, canvas.width, canvas.height);
    regions.delete(canvas);
    canvas.style.display = "none";
    canvas.style.opacity = "";
    canvas.classList.remove("hl");
    return;
  }
  const p = dpr * cam.z;
  const ox = dpr * (cam.x + draft.start[0] * cam.z),
    oy = dpr * (cam.y + draft.start[1] * cam.z);
  const { points, pressures } =
    draft.points.length > 2 ? displayPoints(draft) : { points: draft.points, pressures: draft.pressures };
  let minX = Infinity,
    minY = Infinity,
    maxX = -Infinity,
    maxY = -Infinity;
  for (const [x, y] of points) {
    minX = Math.min(minX, x);
    minY = Math.min(minY, y);
    maxX = Math.max(maxX, x);
    maxY = Math.max(maxY, y);
  }
  if (!Number.isFinite(minX)) minX = minY = maxX = maxY = 0;
  const grow = draft.width * 2 * p + 4;
  const box = {
    x: ox + minX * p - grow,
    y: oy + minY * p - grow,
    w: (maxX - minX) * p + 2 * grow,
    h: (maxY - minY) * p + 2 * grow,
  };
  const old = regions.get(canvas) ?? null;
  const region = growInkRegion(old, box, dpr);
  if (region !== old) {
    regions.set(canvas, region);
    canvas.width = Math.max(1, region.w);
    canvas.height = Math.max(1, region.h);
    Object.assign(canvas.style, {
      display: "",
      width: `${region.w / dpr}px`,
      height: `${region.h / dpr}px`,
      transform: `translate(${region.x / dpr}px, ${region.y / dpr}px)`,
    });
  }
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.clearRect(0, 0, canvas.width, canvas.height);
  ctx.setTransform(p, 0, 0, p, ox - region.x, oy - region.y);
  ctx.fillStyle = draft.color;
  ctx.strokeStyle = draft.color;
  const fill = (poly: Pt[]) => {
    ctx.beginPath();
    poly.forEach(([x, y], i) => (i ? ctx.lineTo(x, y) : ctx.moveTo(x, y)));
    ctx.closePath();
    ctx.fill();
  };
  if (draft.highlighter && points.length >= 2) {
    canvas.style.opacity = String(draft.opacity ?? 0.4);
    canvas.classList.add("hl");
    fill(pressureOutline(points, undefined, draft.width, false));
    return;
  }
  if (pressures && pressures.length === points.length && points.length >= 2) {
    const poly = pressureOutline(points, pressures, draft.width);
    if (poly.length >= 3) {
      fill(poly);
      return;
    }
  }
  ctx.lineWidth = draft.width;
  ctx.lineJoin = "round";
  ctx.lineCap = draft.highlighter ? "butt" : "round";
  if (points.length === 1) {
    ctx.beginPath();
    ctx.arc(points[0][0], points[0][1], draft.width / 2, 0, 2 * Math.PI);
    ctx.fill();
    return;
  }
  ctx.beginPath();
  points.forEach(([x, y], i) => (i ? ctx.lineTo(x, y) : ctx.moveTo(x, y)));
  ctx.stroke();
}
