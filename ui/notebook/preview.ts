// The PDF preview's arithmetic: pages from the export's page boxes, the sheet
// geometry, zoom steps, which page holds a world point, and the way back from
// the preview to the canvas.

import type { PdfPageBox } from "../app/api/records";

export type { PdfPageBox };

export const MARGIN = 40;
export const TITLE_BLOCK = 40;
export const PAGE_GAP = 26;
export const MIN_PREVIEW_ZOOM = 0.4;
export const MAX_PREVIEW_ZOOM = 10;
export const MAX_GROW_PAGES = 30;

export interface Sheet {
  w: number;
  h: number;
}

export function sheetOf(orientation: unknown): Sheet {
  return orientation === "landscape" ? { w: 1123, h: 794 } : { w: 794, h: 1123 };
}

export function contentArea(sheet: Sheet): Sheet {
  return { w: sheet.w - 2 * MARGIN, h: sheet.h - 2 * MARGIN };
}

export interface PreviewPage {
  x: number;
  y: number;
  w: number;
  h: number;
  scale: number;
  ox: number;
  oy: number;
  clip: boolean;
  only: { ids: Set<string>; slots: unknown[] } | null;
  titleBlock: number;
  title: string;
}

export function baseScale(boxes: readonly PdfPageBox[], sheet: Sheet): number {
  const first = boxes[0];
  if (!first) return 1;
  if ((first.scale ?? 0) > 0) return first.scale as number;
  if (first.w > 0) return Math.min(1, contentArea(sheet).w / first.w);
  return 1;
}

export function buildPages(
  boxes: readonly PdfPageBox[],
  sheet: Sheet,
  title: string,
): { base: number; pages: PreviewPage[] } {
  const base = baseScale(boxes, sheet);
  const pages = boxes.map((b, i) => ({
    x: b.x,
    y: b.y,
    w: b.w,
    h: Math.max(1, b.h),
    scale: (b.scale ?? 0) > 0 ? (b.scale as number) : base,
    ox: b.ox ?? 0,
    oy: b.oy ?? 0,
    clip: b.clip === true,
    only: Array.isArray(b.ids) ? { ids: new Set(b.ids), slots: Array.isArray(b.pdf_slots) ? b.pdf_slots : [] } : null,
    titleBlock: i === 0 ? TITLE_BLOCK : 0,
    title: i === 0 ? title || "Untitled" : "",
  }));
  return { base, pages };
}

/** The page whose region holds world y: above all → first, below all → last. */
export function pageForWorldY(pages: readonly PreviewPage[], y: number): { index: number; fraction: number } {
  if (pages.length === 0) return { index: 0, fraction: 0 };
  let index = pages.findIndex((p) => y >= p.y && y <= p.y + p.h);
  if (index < 0) index = y < pages[0].y ? 0 : pages.length - 1;
  const p = pages[index];
  const fraction = Math.max(0, Math.min(1, (y - p.y) / p.h));
  return { index, fraction };
}

/** Whole-percent zoom steps: up to the next ten, down to the previous ten. */
export function zoomLarger(percent: number): number {
  return Math.min(1000, Math.floor(percent / 10) * 10 + 10);
}

export function zoomSmaller(percent: number): number {
  return Math.max(40, percent % 10 === 0 ? percent - 10 : Math.floor(percent / 10) * 10);
}

export function clampPreviewZoom(z: number): number {
  return Math.max(MIN_PREVIEW_ZOOM, Math.min(MAX_PREVIEW_ZOOM, z));
}

/** Height of one laid-out page including the gap below it. */
export function pageStride(sheet: Sheet, zoom: number): number {
  return (sheet.h + PAGE_GAP) * zoom;
}

/** Offset inside a page (screen pixels at the zoom) of world y on that page. */
export function offsetInPage(page: PreviewPage, fraction: number, zoom: number): number {
  return (MARGIN + page.titleBlock + page.oy + fraction * page.h * page.scale) * zoom;
}

/**
 * The world point under a point `offset` pixels below a page's top, clamped
 * to the page's region; x is the region's centre (clipped pages) or the
 * centre of the sheet's content.
 */
export function worldAtPageOffset(
  page: PreviewPage,
  offset: number,
  zoom: number,
  sheet: Sheet,
): { x: number; y: number } {
  let y = page.y + (offset / zoom - MARGIN - page.titleBlock - page.oy) / page.scale;
  y = Math.max(page.y, Math.min(page.y + page.h, y));
  const x = page.clip ? page.x + page.w / 2 : page.x + (sheet.w / 2 - MARGIN) / page.scale;
  return { x, y };
}

/** Index of the page nearest to `middle` (page tops given), 0 distance inside a page. */
export function nearestPage(tops: readonly number[], heights: readonly number[], middle: number): number {
  let best = 0;
  let bestD = Infinity;
  tops.forEach((top, i) => {
    const bottom = top + heights[i];
    const d = middle < top ? top - middle : middle > bottom ? middle - bottom : 0;
    if (d < bestD) {
      bestD = d;
      best = i;
    }
  });
  return Math.min(best, Math.max(0, tops.length - 1));
}

/**
 * Pages to append so that content reaching `bottom` (world) is covered,
 * copying the last page; at most 30 per call. Clipped last pages never grow.
 */
export function growPages(pages: readonly PreviewPage[], bottom: number, sheet: Sheet): PreviewPage[] {
  const last = pages[pages.length - 1];
  if (!last || last.clip) return [];
  const content = contentArea(sheet).h;
  const out: PreviewPage[] = [];
  let end = last.y + (content - last.titleBlock) / last.scale;
  while (bottom - end > 0.5 && out.length < MAX_GROW_PAGES) {
    const h = content / last.scale;
    out.push({ ...last, y: end, h, titleBlock: 0, title: "", clip: false, ox: 0, oy: 0, only: null });
    end += h;
  }
  return out;
}

/** What lowestContent needs of an object. */
export interface ContentItem {
  id: string;
  type: string;
  collapsed?: boolean;
  children?: readonly string[];
  marker_y?: number;
  y: number;
  /** The object's bounds; only read when it counts. */
  bottom(): number;
  /** For text windows: whether their plain text is blank. */
  blank?: boolean;
}

/**
 * The lowest edge of the note's content for growing the preview: objects
 * hidden in collapsed folds and blank text windows do not count, and a
 * collapsed fold reaches 28 below its marker.
 */
export function lowestContent(items: readonly ContentItem[]): number {
  const hidden = new Set<string>();
  for (const o of items) if (o.type === "group" && o.collapsed) for (const c of o.children ?? []) hidden.add(c);
  let bottom = -Infinity;
  for (const o of items) {
    if (hidden.has(o.id) || (o.type === "text" && o.blank)) continue;
    const edge = o.type === "group" && o.collapsed ? (o.marker_y ?? o.y) + 28 : o.bottom();
    bottom = Math.max(bottom, edge);
  }
  return bottom;
}
