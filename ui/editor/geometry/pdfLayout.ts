// Where each page of a PDF object stands, and the object's laid-out size.

import type { PdfObject } from "../model";

export const DEFAULT_ASPECT = 1.294;

export interface PageBox {
  x: number;
  y: number;
  w: number;
  h: number;
}

export function aspectAt(aspects: readonly number[] | undefined, i: number): number {
  const a = aspects?.[i];
  return typeof a === "number" && a > 0 && Number.isFinite(a) ? a : DEFAULT_ASPECT;
}

function cell(layout: string, i: number): [number, number] {
  switch (layout) {
    case "row":
      return [i, 0];
    case "pair-odd":
      return [i % 2, Math.floor(i / 2)];
    case "pair-even":
      return [(i + 1) % 2, Math.floor((i + 1) / 2)];
    default:
      return [0, i];
  }
}

export function pageBoxes(
  pages: readonly number[],
  aspects: readonly number[] | undefined,
  layout: string,
  pageWidth: number,
  gap: number,
): PageBox[] {
  const cells = pages.map((_, i) => cell(layout, i));
  const rowHeights = new Map<number, number>();
  cells.forEach(([, row], i) =>
    rowHeights.set(row, Math.max(rowHeights.get(row) ?? 0, pageWidth * aspectAt(aspects, i))),
  );
  const rows = [...rowHeights.keys()].sort((a, b) => a - b);
  const top = new Map<number, number>();
  let y = 0;
  for (let r = 0; r <= (rows[rows.length - 1] ?? -1); r++) {
    top.set(r, y);
    if (rowHeights.has(r)) y += rowHeights.get(r)! + gap;
  }
  return cells.map(([col, row], i) => ({
    x: col * (pageWidth + gap),
    y: top.get(row)!,
    w: pageWidth,
    h: pageWidth * aspectAt(aspects, i),
  }));
}

export function pdfBoxes(o: Pick<PdfObject, "pages" | "aspects" | "layout" | "pageWidth" | "gap">): PageBox[] {
  return pageBoxes(o.pages ?? [], o.aspects, o.layout, o.pageWidth, o.gap ?? 14);
}

/** Largest right and bottom edge of the boxes; an empty object is one page. */
export function pdfSize(o: Pick<PdfObject, "pages" | "aspects" | "layout" | "pageWidth" | "gap">): {
  w: number;
  h: number;
} {
  return boxesSize(pdfBoxes(o), o.pageWidth);
}

/** The size of an object laid out as `boxes`: their largest right and bottom edge. */
export function boxesSize(boxes: readonly PageBox[], pageWidth: number): { w: number; h: number } {
  if (boxes.length === 0) return { w: pageWidth, h: DEFAULT_ASPECT * pageWidth };
  let w = 0,
    h = 0;
  for (const b of boxes) {
    w = Math.max(w, b.x + b.w);
    h = Math.max(h, b.y + b.h);
  }
  return { w, h };
}
