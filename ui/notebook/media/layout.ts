// Where new pictures, chips and PDF objects go. Pure: the sizes, page
// aspects and measured names come in already read, so the rules can be
// checked without a page.

import { adopt, foldAt } from "../../editor/geometry/folds";
import type { Heights } from "../../editor/geometry/bounds";
import { objectBounds } from "../../editor/geometry/bounds";
import { pdfSize } from "../../editor/geometry/pdfLayout";
import {
  highestZ,
  newId,
  type CanvasObject,
  type FileObject,
  type ImageObject,
  type MediaInfo,
  type PdfObject,
} from "../../editor/model";
import { chipWidth, fitPicture, isAudioName } from "./files";

export interface Point {
  x: number;
  y: number;
}

export interface StoredItem {
  key: string;
  mime: string;
  size: number;
  name?: string | null;
}

/** A stored item once read: a PDF with its page aspects, a picture with its size, or any other file. */
export type ProbedItem =
  | { kind: "pdf"; item: StoredItem; aspects: number[] }
  | { kind: "picture"; item: StoredItem; w: number; h: number }
  | { kind: "file"; item: StoredItem; nameWidth: number | null };

export interface Placement {
  objects: CanvasObject[];
  added: CanvasObject[];
  media: Record<string, MediaInfo>;
}

export const PDF_PAGE_WIDTH = 620;
export const PDF_GAP = 14;
const STACK_GAP = 14;
const CHIP_STEP = 62;

function lowestZ(objects: readonly CanvasObject[]): number {
  let z = Infinity;
  for (const o of objects) if (Number.isFinite(o.z) && o.z < z) z = o.z;
  return z === Infinity ? 0 : z;
}

/** One above the highest z on the canvas, at least 1. */
export function zAbove(objects: readonly CanvasObject[]): number {
  return Math.max(1, highestZ(objects) + 1);
}

export function pdfObject(
  item: StoredItem,
  aspects: readonly number[],
  x: number,
  y: number,
  z: number,
  numbering: string,
): PdfObject {
  return {
    id: newId("p"),
    type: "pdf",
    x,
    y,
    z,
    media: item.key,
    pages: aspects.map((_, i) => i + 1),
    aspects: [...aspects],
    layout: "stack",
    pageWidth: PDF_PAGE_WIDTH,
    gap: PDF_GAP,
    numbering,
  };
}

/**
 * PDF objects below everything: z from min(0, lowest z) − count upwards,
 * x = point x − 310, each next one 40 under the previous one's height.
 */
export function pdfColumn(
  objects: readonly CanvasObject[],
  pdfs: readonly { item: StoredItem; aspects: number[] }[],
  at: Point,
  numbering: string,
): PdfObject[] {
  let z = Math.min(0, lowestZ(objects)) - pdfs.length;
  let y = at.y;
  return pdfs.map(({ item, aspects }) => {
    const o = pdfObject(item, aspects, at.x - PDF_PAGE_WIDTH / 2, y, z++, numbering);
    y += pdfSize(o).h + 40;
    return o;
  });
}

/**
 * Pictures in one column: the first one's fitted width for all, each
 * height kept to its shape (at least 1), 14 apart, the first top half the
 * first fitted height above `top`'s y, each centred on x.
 */
export function pictureColumn(
  pictures: readonly { item: StoredItem; w: number; h: number }[],
  at: Point,
  zStart: number,
): ImageObject[] {
  if (pictures.length === 0) return [];
  const first = fitPicture(pictures[0].w, pictures[0].h);
  const width = first.width;
  let y = at.y - first.height / 2;
  let z = zStart;
  return pictures.map(({ item, w, h }, i) => {
    const height = i === 0 ? first.height : Math.max(1, Math.round((width * Math.max(1, h)) / Math.max(1, w)));
    const o: ImageObject = {
      id: newId("i"),
      type: "image",
      x: at.x - width / 2,
      y,
      z: z++,
      media: item.key,
      width,
      height,
    };
    y += height + STACK_GAP;
    return o;
  });
}

export function fileChip(
  item: StoredItem,
  centreX: number,
  top: number,
  z: number,
  nameWidth: number | null,
): FileObject {
  const name = item.name || "file";
  const audio = isAudioName(name);
  const width = chipWidth(name, audio, nameWidth);
  return {
    id: newId("f"),
    type: "file",
    x: centreX - width / 2,
    y: top,
    z,
    media: item.key,
    name,
    size: item.size,
    width,
    height: audio ? 72 : 52,
  };
}

/** Each new object joins the open fold under its centre, when there is one. */
export function adoptByCentre(
  objects: CanvasObject[],
  added: readonly CanvasObject[],
  heights?: Heights,
): CanvasObject[] {
  let out = objects;
  for (const o of added) {
    const b = objectBounds(o, heights);
    const fold = foldAt(out, b.x + b.w / 2, b.y + b.h / 2, heights);
    if (fold) out = adopt(out, fold.id, [o.id]);
  }
  return out;
}

function mediaEntries(items: readonly StoredItem[]): Record<string, MediaInfo> {
  const m: Record<string, MediaInfo> = {};
  for (const it of items) m[it.key] = { mime: it.mime, size: it.size } as MediaInfo;
  return m;
}

/**
 * Stored items placed at a point: pictures in a column centred there, other
 * files as chips from 26 above it, 62 apart; then PDFs, 20 under the chips
 * when anything was placed, else at the point.
 */
export function placeItems(
  objects: readonly CanvasObject[],
  probed: readonly ProbedItem[],
  at: Point,
  numbering: string,
  heights?: Heights,
): Placement {
  const pictures = probed.filter((p): p is Extract<ProbedItem, { kind: "picture" }> => p.kind === "picture");
  const files = probed.filter((p): p is Extract<ProbedItem, { kind: "file" }> => p.kind === "file");
  const pdfs = probed.filter((p): p is Extract<ProbedItem, { kind: "pdf" }> => p.kind === "pdf");
  let z = zAbove(objects);
  const images = pictureColumn(pictures, at, z);
  z += images.length;
  const chips = files.map((f, i) => fileChip(f.item, at.x, at.y - 26 + CHIP_STEP * i, z + i, f.nameWidth));
  const placed = images.length + chips.length;
  const pdfTop = placed > 0 ? at.y - 26 + CHIP_STEP * chips.length + 20 : at.y;
  const pdfObjects = pdfColumn(objects, pdfs, { x: at.x, y: pdfTop }, numbering);
  const added: CanvasObject[] = [...images, ...chips, ...pdfObjects];
  const list = adoptByCentre([...objects, ...added], added, heights);
  return { objects: list, added, media: mediaEntries(probed.map((p) => p.item)) };
}

/** The undo label of a placement. */
export function placementLabel(probed: readonly ProbedItem[]): string {
  return probed.some((p) => p.kind === "pdf") ? "insert-pdf" : "insert-file";
}
