// What lies over a rendered page: the boxes of its pictures (from pdf.js's
// recorded image corners) and its text runs, placed for a transparent
// selectable layer; and the crop of a picked picture.

import type { PageBox } from "../geometry/pdfLayout";
import type { PdfMask } from "./pageOps";

export interface PictureBox {
  x: number;
  y: number;
  w: number;
  h: number;
}

/**
 * Boxes of recorded pictures on a page box of w × h: three corners per
 * picture as fractions of the page. Slivers (8 or less) and page
 * backgrounds (1.05 × the page or more) are left out.
 */
export function pictureBoxes(coords: ArrayLike<number> | null | undefined, w: number, h: number): PictureBox[] {
  const out: PictureBox[] = [];
  if (!coords) return out;
  for (let i = 0; i + 5 < coords.length; i += 6) {
    const xs = [coords[i], coords[i + 2], coords[i + 4]].map((v) => v * w);
    const ys = [coords[i + 1], coords[i + 3], coords[i + 5]].map((v) => v * h);
    if (![...xs, ...ys].every(Number.isFinite)) continue;
    const x = Math.min(...xs),
      y = Math.min(...ys);
    const bw = Math.max(...xs) - x,
      bh = Math.max(...ys) - y;
    if (bw <= 8 || bh <= 8 || bw >= 1.05 * w || bh >= 1.05 * h) continue;
    out.push({ x, y, w: bw, h: bh });
  }
  return out;
}

export interface PlacedRun {
  text: string;
  left: number;
  top: number;
  width: number;
  height: number;
  /** Degrees; 0 below 0.05°. */
  angle: number;
}

export interface TextItemLike {
  str?: string;
  transform: number[];
  width?: number;
  fontName?: string;
}

export interface FontStyle {
  ascent?: number;
  descent?: number;
  vertical?: boolean;
}

function multiply(a: readonly number[], b: readonly number[]): number[] {
  return [
    a[0] * b[0] + a[2] * b[1],
    a[1] * b[0] + a[3] * b[1],
    a[0] * b[2] + a[2] * b[3],
    a[1] * b[2] + a[3] * b[3],
    a[0] * b[4] + a[2] * b[5] + a[4],
    a[1] * b[4] + a[3] * b[5] + a[5],
  ];
}

/** A text item placed on the page: `vt` is the viewport transform at scale `scale`. */
export function placeRun(
  item: TextItemLike,
  style: FontStyle | undefined,
  vt: readonly number[],
  scale: number,
): PlacedRun | null {
  const text = item.str ?? "";
  if (!text) return null;
  const m = multiply(vt, item.transform);
  let angle = Math.atan2(m[1], m[0]);
  if (style?.vertical) angle += Math.PI / 2;
  const h = Math.hypot(m[2], m[3]) || Math.hypot(m[0], m[1]) || 12;
  const ascent = style?.ascent ? style.ascent : style?.descent ? 1 + style.descent : 0.8;
  const [left, top] =
    Math.abs(angle) < 0.01
      ? [m[4], m[5] - h * ascent]
      : [m[4] + h * ascent * Math.sin(angle), m[5] - h * ascent * Math.cos(angle)];
  const fontScale = Math.hypot(item.transform[0], item.transform[1]);
  const width = Math.max(0.4 * h, scale * (item.width || text.length * 0.5 * fontScale));
  const deg = (angle * 180) / Math.PI;
  return { text, left, top, width, height: h, angle: Math.abs(deg) < 0.05 ? 0 : deg };
}

/** Runs whose centre lies under a shown mask of the page are left out. */
export function unmaskedRuns(
  runs: readonly PlacedRun[],
  masks: readonly PdfMask[],
  box: Pick<PageBox, "w" | "h">,
): PlacedRun[] {
  if (masks.length === 0) return [...runs];
  return runs.filter((r) => {
    const cx = (r.left + r.width / 2) / box.w,
      cy = (r.top + r.height / 2) / box.h;
    return !masks.some((m) => cx >= m.x && cx <= m.x + m.w && cy >= m.y && cy <= m.y + m.h);
  });
}

/** The pixel rectangle of a picture box on a canvas drawn for a page box; null when 2 pixels or less. */
export function cropRect(
  pic: PictureBox,
  box: Pick<PageBox, "w" | "h">,
  canvasW: number,
  canvasH: number,
): { sx: number; sy: number; sw: number; sh: number } | null {
  const kx = canvasW / box.w,
    ky = canvasH / box.h;
  const sx = Math.max(0, Math.round(pic.x * kx)),
    sy = Math.max(0, Math.round(pic.y * ky));
  const sw = Math.min(canvasW, Math.round((pic.x + pic.w) * kx)) - sx,
    sh = Math.min(canvasH, Math.round((pic.y + pic.h) * ky)) - sy;
  return sw > 2 && sh > 2 ? { sx, sy, sw, sh } : null;
}
