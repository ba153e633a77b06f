// Custom numbering's masks: the detected page-number runs become boxes,
// coloured like the page around them, that hide the PDF's own numbers.

import type { PDFDocumentProxy } from "pdfjs-dist";
import type { PdfObject } from "../model";
import { placeRun, type FontStyle, type TextItemLike } from "./layers";
import type { PdfMask } from "./pageOps";
import { detectPageNumbers, type Candidate, type PageRuns } from "./pageNumbers";

/** Reads RGBA pixels of a canvas; null when it cannot be read. */
export type PixelReader = (fx: number, fy: number) => [number, number, number, number] | null;

const hex2 = (v: number) => Math.round(v).toString(16).padStart(2, "0");

/** The colour around a box (fractions of the page): four samples just outside it. */
export function sampleColour(
  box: { x: number; y: number; w: number; h: number },
  longSide: number,
  read: PixelReader | null,
): string {
  if (!read || !(longSide > 0)) return "#ffffff";
  const d = 3 / longSide;
  const my = box.y + box.h / 2,
    mx = box.x + box.w / 2;
  const points = [
    [box.x - d, my],
    [box.x + box.w + d, my],
    [mx, box.y - d],
    [mx, box.y + box.h + d],
  ].filter(([x, y]) => x >= 0 && x <= 1 && y >= 0 && y <= 1);
  const sum = [0, 0, 0];
  let n = 0;
  for (const [x, y] of points) {
    const px = read(x, y);
    if (!px || px[3] < 16) continue;
    for (let i = 0; i < 3; i++) sum[i] += px[i];
    n++;
  }
  return n ? `#${sum.map((v) => hex2(v / n)).join("")}` : "#ffffff";
}

/** A winning run's mask: its box grown by 4, as clipped fractions of the page. */
export function maskOf(c: Candidate, p: PageRuns, page: number, read: PixelReader | null, longSide: number): PdfMask {
  const clip = (v: number) => Math.min(1, Math.max(0, v));
  const x = clip((c.run.x - 4) / p.width),
    y = clip((c.run.y - 4) / p.height);
  const box = { x, y, w: clip((c.run.x + c.run.w + 4) / p.width) - x, h: clip((c.run.y + c.run.h + 4) / p.height) - y };
  return { page, ...box, color: sampleColour(box, longSide, read) };
}

export function canvasReader(canvas: HTMLCanvasElement | undefined): { read: PixelReader | null; longSide: number } {
  const ctx = canvas?.classList.contains("ready") ? canvas.getContext("2d", { willReadFrequently: true }) : null;
  if (!canvas || !ctx) return { read: null, longSide: 0 };
  return {
    longSide: Math.max(canvas.width, canvas.height),
    read: (fx, fy) => {
      try {
        const d = ctx.getImageData(
          Math.min(canvas.width - 1, Math.floor(fx * canvas.width)),
          Math.min(canvas.height - 1, Math.floor(fy * canvas.height)),
          1,
          1,
        ).data;
        return [d[0], d[1], d[2], d[3]];
      } catch {
        return null;
      }
    },
  };
}

/** Text runs of every page of the object at `pageWidth`, in display order. */
export async function objectRuns(
  doc: PDFDocumentProxy,
  obj: Pick<PdfObject, "pages" | "pageWidth">,
): Promise<PageRuns[]> {
  const out: PageRuns[] = [];
  for (const number of obj.pages) {
    try {
      const page = await doc.getPage(number);
      const base = page.getViewport({ scale: 1 });
      const vp = page.getViewport({ scale: obj.pageWidth / base.width });
      const content = await page.getTextContent();
      const styles = content.styles as Record<string, FontStyle>;
      const runs = (content.items as TextItemLike[]).flatMap((it) => {
        const r = placeRun(it, styles[it.fontName ?? ""], vp.transform, vp.scale);
        return r ? [{ text: r.text, x: r.left, y: r.top, w: r.width, h: r.height }] : [];
      });
      out.push({ runs, width: vp.width, height: vp.height });
    } catch {
      out.push({ runs: [], width: 0, height: 0 });
    }
  }
  return out;
}

/** The masks of a detection; [] when none is found. */
export async function detectMasks(
  doc: PDFDocumentProxy,
  obj: PdfObject,
  canvasOf: (index: number) => HTMLCanvasElement | undefined,
): Promise<PdfMask[]> {
  if (obj.pages.length < 2) return [];
  const pages = await objectRuns(doc, obj);
  return detectPageNumbers(pages).map((c) => {
    const { read, longSide } = canvasReader(canvasOf(c.page));
    return maskOf(c, pages[c.page], obj.pages[c.page], read, longSide);
  });
}
