// Camera arithmetic: world/screen mapping, zoom rules, the tile key and
// render band that decide when objects re-render, fit, the start camera,
// capture framing, paper backgrounds and the minimap's mapping.

import type { Rect } from "./geometry/points";
import { unionRects } from "./geometry/points";

export interface Camera {
  x: number;
  y: number;
  z: number;
}

export const DEFAULT_CAMERA: Camera = { x: 60, y: 40, z: 1 };
export const MIN_ZOOM = 0.15;
export const MAX_ZOOM = 30;

/** The page's ruled lines and grid, drawn as backgrounds under the objects. */
const RULE = "linear-gradient(to bottom, var(--canvas-line) 1px, transparent 1px)";
export const RULED_LINES = RULE;
export const GRID_LINES = `${RULE}, linear-gradient(to right, var(--canvas-line) 1px, transparent 1px)`;

export function clampZoom(z: number): number {
  return Math.max(MIN_ZOOM, Math.min(MAX_ZOOM, z));
}

/** The world point under a point given relative to the wrap's client box. */
export function toWorld(cam: Camera, px: number, py: number): [number, number] {
  return [(px - cam.x) / cam.z, (py - cam.y) / cam.z];
}

export function tileOf(cam: Camera, w: number, h: number): { gx: number; gy: number; tile: number } {
  const z = cam.z || 1;
  const n = 2 ** (Math.round(2 * Math.log2(z)) / 2);
  const tile = Math.max(w, h, 400) / n;
  return { gx: Math.floor(-cam.x / z / tile), gy: Math.floor(-cam.y / z / tile), tile };
}

export function tileKey(cam: Camera, w: number, h: number): string {
  const { gx, gy, tile } = tileOf(cam, w, h);
  return `${gx}|${gy}|${tile}`;
}

/** The world rectangle drawings are rendered in, around the committed camera. */
export function renderBand(cam: Camera, w: number, h: number): Rect {
  const { gx, gy, tile } = tileOf(cam, w, h);
  return { x: (gx - 1) * tile, y: (gy - 1) * tile, w: 4 * tile, h: 4 * tile };
}

export function viewRect(cam: Camera, w: number, h: number): Rect {
  return { x: -cam.x / cam.z, y: -cam.y / cam.z, w: w / cam.z, h: h / cam.z };
}

export function leftBand(band: Rect, cam: Camera, w: number, h: number): boolean {
  if (!(w > 0)) return true;
  const v = viewRect(cam, w, h);
  return !(v.x >= band.x && v.y >= band.y && v.x + v.w <= band.x + band.w && v.y + v.h <= band.y + band.h);
}

/** Zoom about a point (relative to the wrap) so that point stays fixed. */
export function zoomAt(cam: Camera, px: number, py: number, z: number): Camera {
  const nz = clampZoom(z);
  return { x: px - ((px - cam.x) / cam.z) * nz, y: py - ((py - cam.y) / cam.z) * nz, z: nz };
}

export interface WheelInput {
  deltaX: number;
  deltaY: number;
  deltaMode: number; // 0 pixels, 1 lines, 2 pages
  ctrl: boolean;
  shift: boolean;
  middleHeld: boolean;
  px: number;
  py: number;
}

/** The camera after a wheel event (steps 2, 5 and 6 of the wheel rules). */
export function wheelCamera(cam: Camera, e: WheelInput, invertHorizontal: boolean): Camera {
  if (e.ctrl || e.middleHeld) {
    const pinch = e.ctrl && e.deltaMode === 0 && (!Number.isInteger(e.deltaY) || Math.abs(e.deltaY) < 50);
    let rate: number,
      d = e.deltaY;
    if (pinch) {
      rate = 0.01;
      d = Math.max(-40, Math.min(40, d));
    } else rate = e.deltaMode === 0 ? 0.0015 : 0.05;
    return zoomAt(cam, e.px, e.py, cam.z * Math.exp(-d * rate));
  }
  const s = invertHorizontal ? -1 : 1;
  if (e.shift) return { ...cam, x: cam.x - e.deltaY * s };
  return { ...cam, x: cam.x - e.deltaX * s, y: cam.y - e.deltaY };
}

export function fitCamera(bounds: readonly Rect[], w: number, h: number): Camera | null {
  const b = unionRects(bounds);
  if (!b) return null;
  const z = Math.max(MIN_ZOOM, Math.min(1, (w - 80) / Math.max(1, b.w), (h - 80) / Math.max(1, b.h)));
  return { x: (w - b.w * z) / 2 - b.x * z, y: (h - b.h * z) / 2 - b.y * z, z };
}

/** The camera a note opens with when none is kept for it. */
export function startCamera(bounds: readonly Rect[]): Camera {
  if (bounds.length === 0) return { ...DEFAULT_CAMERA };
  const minX = Math.min(...bounds.map((b) => b.x));
  const minY = Math.min(...bounds.map((b) => b.y));
  return { x: minX < 60 ? 60 - minX : 60, y: 40 - minY, z: 1 };
}

/** A kept camera is used only when finite with a positive zoom. */
export function validCamera(c: readonly number[] | null | undefined): Camera | null {
  if (!c || c.length !== 3 || !c.every(Number.isFinite) || !(c[2] > 0)) return null;
  return { x: c[0], y: c[1], z: c[2] };
}

/** The camera that shows a world rectangle (capture's `frame`). */
export function frameCamera(r: Rect, zoom: number, cam: Camera, w: number, h: number): Camera {
  const z = clampZoom(zoom > 0 ? zoom : cam.z);
  const axis = (pos: number, size: number, view: number) =>
    size * z <= view - 24 ? (view - size * z) / 2 - pos * z : 12 - pos * z;
  return { x: axis(r.x, r.w, w), y: axis(r.y, r.h, h), z };
}

export function sameCamera(a: Camera, b: Camera): boolean {
  return Math.abs(a.x - b.x) < 0.5 && Math.abs(a.y - b.y) < 0.5 && Math.abs(a.z - b.z) < 0.0001;
}

export function zoomLabel(z: number): string {
  return `${Math.round(z * 100)}%`;
}

/** CSS background of the wrap for the note's paper at a camera. */
export function paperBackground(
  paper: string,
  cam: Camera,
): { backgroundImage: string; backgroundSize: string; backgroundPosition: string } {
  const none = { backgroundImage: "none", backgroundSize: "auto", backgroundPosition: "0 0" };
  const n = (paper === "lines" ? 28 : 22) * cam.z;
  if (paper === "blank" || n < 6) return none;
  if (paper === "lines") {
    return {
      backgroundImage: RULED_LINES,
      backgroundSize: `100% ${n}px`,
      backgroundPosition: `0 ${cam.y}px`,
    };
  }
  if (paper === "grid") {
    return {
      backgroundImage: GRID_LINES,
      backgroundSize: `${n}px ${n}px`,
      backgroundPosition: `${cam.x}px ${cam.y}px`,
    };
  }
  return {
    backgroundImage: "radial-gradient(circle, var(--canvas-dot) 1.2px, transparent 1.3px)",
    backgroundSize: `${n}px ${n}px`,
    backgroundPosition: `${cam.x - n / 2}px ${cam.y - n / 2}px`,
  };
}

export interface MinimapMapping {
  ox: number;
  oy: number;
  s: number;
  width: number;
  height: number;
}

export function minimapMapping(content: Rect, view: Rect): MinimapMapping {
  const u = unionRects([content, view])!;
  const s = Math.min(150 / Math.max(1, u.w), 100 / Math.max(1, u.h));
  return { ox: u.x, oy: u.y, s, width: Math.max(18, u.w * s), height: Math.max(18, u.h * s) };
}

export function minimapRect(m: MinimapMapping, r: Rect): Rect {
  return { x: (r.x - m.ox) * m.s, y: (r.y - m.oy) * m.s, w: r.w * m.s, h: r.h * m.s };
}

/** Centres the camera on the world point under a minimap point. */
export function minimapCenter(m: MinimapMapping, mx: number, my: number, cam: Camera, w: number, h: number): Camera {
  const px = m.ox + mx / m.s,
    py = m.oy + my / m.s;
  return { x: w / 2 - px * cam.z, y: h / 2 - py * cam.z, z: cam.z };
}
