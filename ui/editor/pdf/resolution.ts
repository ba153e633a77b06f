// How sharply a PDF page is rendered: follows zoom and pixel ratio, capped
// so one page never costs more than 12 million pixels or 8,192 on a side.

export const MAX_PAGE_PIXELS = 12_000_000;
export const MAX_PAGE_SIDE = 8192;
export const MIN_FACTOR = 0.35;

/** The factor f on top of the CSS scale s for a viewport of w × h at scale 1. */
export function resolutionFactor(w: number, h: number, s: number, zoom: number, dpr: number): number {
  let f = (zoom > 0 ? zoom : 1) * (dpr > 0 ? dpr : 1);
  const count = w * s * f * (h * s * f);
  if (count > MAX_PAGE_PIXELS) f *= Math.sqrt(MAX_PAGE_PIXELS / count);
  const side = Math.max(w, h) * s * f;
  if (side > MAX_PAGE_SIDE) f *= MAX_PAGE_SIDE / side;
  return Math.max(MIN_FACTOR, f);
}
