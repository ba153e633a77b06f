// Draws the stroke under construction on the live-ink canvas, with the same
// smoothing and outline rules as the finished stroke.

import type { Camera } from "./camera";
import { displayPoints, type StrokeDraft } from "./geometry/finish";
import { pressureOutline } from "./geometry/outline";
import type { Pt } from "./geometry/points";

export function drawLiveInk(canvas: HTMLCanvasElement, draft: StrokeDraft | null, cam: Camera, dpr: number): void {
  const ctx = canvas.getContext("2d");
  if (!ctx) return;
  const w = Math.ceil(canvas.clientWidth * dpr), h = Math.ceil(canvas.clientHeight * dpr);
  if (canvas.width !== w || canvas.height !== h) {
    canvas.width = w;
    canvas.height = h;
  }
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.clearRect(0, 0, w, h);
  if (!draft) {
    canvas.style.opacity = "";
    canvas.classList.remove("hl");
    return;
  }
  const p = dpr * cam.z;
  ctx.setTransform(p, 0, 0, p, dpr * (cam.x + draft.start[0] * cam.z), dpr * (cam.y + draft.start[1] * cam.z));
  const { points, pressures } = draft.points.length > 2 ? displayPoints(draft) : { points: draft.points, pressures: draft.pressures };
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
