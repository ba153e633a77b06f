// Joining PDF objects of different files: their shown pages are copied, in
// display order, into one new PDF (pdf-lib), which goes to the media store.
// Any failure leaves the note as it was, so the whole plan is made before
// the note is touched.

import { aspectAt } from "../geometry/pdfLayout";
import type { PdfObject } from "../model";
import { masksOf, sameFilePages, type JoinedPages } from "./pageOps";

export interface JoinIo {
  /** The bytes of a media key; rejects when the file is missing. */
  read(key: string): Promise<Uint8Array>;
  /** Stores a new file; answers its key, MIME type and size. */
  put(bytes: Uint8Array, ext: string): Promise<{ key: string; mime: string; size: number }>;
}

export interface JoinPlan extends JoinedPages {
  /** The media table entry of a new file; absent when the file was shared. */
  stored?: { key: string; mime: string; size: number };
}

/** The pages of the joined object; a new file when the members differ. */
export async function planJoin(members: readonly PdfObject[], io: JoinIo): Promise<JoinPlan> {
  if (members.length < 2) throw new Error("join needs two PDF objects");
  const same = sameFilePages(members);
  if (same) return same;
  const { PDFDocument } = await import("pdf-lib");
  const out = await PDFDocument.create();
  const aspects: number[] = [];
  const masks: JoinPlan["masks"] = [];
  const sources = new Map<string, Awaited<ReturnType<typeof PDFDocument.load>>>();
  for (const m of members) {
    let src = sources.get(m.media);
    if (!src) {
      src = await PDFDocument.load(await io.read(m.media), { ignoreEncryption: true });
      sources.set(m.media, src);
    }
    const count = src.getPageCount();
    const shown = m.pages.filter((p) => Number.isInteger(p) && p >= 1 && p <= count);
    if (shown.length === 0) continue;
    const copied = await out.copyPages(
      src,
      shown.map((p) => p - 1),
    );
    const numberOf = new Map<number, number>();
    copied.forEach((page, i) => {
      out.addPage(page);
      const { width, height } = page.getSize();
      const a = height / width;
      aspects.push(Number.isFinite(a) && a > 0 ? a : aspectAt(m.aspects, m.pages.indexOf(shown[i])));
      if (!numberOf.has(shown[i])) numberOf.set(shown[i], out.getPageCount());
    });
    for (const mask of masksOf(m)) {
      const page = numberOf.get(mask.page);
      if (page) masks.push({ ...mask, page });
    }
  }
  const n = out.getPageCount();
  if (n === 0) throw new Error("no page could be copied");
  const stored = await io.put(await out.save(), "pdf");
  return { media: stored.key, pages: Array.from({ length: n }, (_, i) => i + 1), aspects, masks, stored };
}
