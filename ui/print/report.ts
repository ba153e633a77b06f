// What the page tells the browser driver: the boxes of the lecture pages to
// copy into the printed PDF, and the ready mark once everything is drawn.

import type { PrintPage } from "./job";

export interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

export interface StampBox {
  box: Box;
  stamp: string; // media key | page number
  slot: string; // x,y,w,h on the canvas
}

export interface SheetView {
  box: Box;
  content: Box | null;
  stamps: StampBox[];
}

export interface Stamp {
  sheet: number;
  key: string;
  page: number;
  x: number;
  y: number;
  w: number;
  h: number;
  clip: [number, number, number, number];
}

function outside(b: Box, c: Box): boolean {
  return b.right <= c.left + 1 || b.left >= c.right - 1 || b.bottom <= c.top + 1 || b.top >= c.bottom - 1;
}

function matchesSlot(slot: string, page: PrintPage): boolean {
  const values = slot.split(",").map(Number);
  return (page.pdfSlots ?? []).some((s) => s.every((v, i) => Math.abs(v - values[i]) < 1));
}

/** The stamps of every sheet; the n-th sheet belongs to the n-th page. */
export function collectStamps(sheets: readonly SheetView[], pages: readonly PrintPage[]): Stamp[] {
  const stamps: Stamp[] = [];
  sheets.forEach((sheet, index) => {
    const content = sheet.content;
    if (!content) return;
    const page = pages[index];
    for (const s of sheet.stamps) {
      if (outside(s.box, content)) continue;
      const bar = s.stamp.lastIndexOf("|");
      const key = s.stamp.slice(0, bar);
      const number = Number(s.stamp.slice(bar + 1));
      if (page?.pdfSlots && page.pdfSlots.length > 0 && !matchesSlot(s.slot, page)) continue;
      stamps.push({
        sheet: index,
        key,
        page: number,
        x: s.box.left - sheet.box.left,
        y: s.box.top - sheet.box.top,
        w: s.box.right - s.box.left,
        h: s.box.bottom - s.box.top,
        clip: [
          content.left - sheet.box.left,
          content.top - sheet.box.top,
          content.right - content.left,
          content.bottom - content.top,
        ],
      });
    }
  });
  return stamps;
}

export interface ReportEnv {
  fontsReady(): Promise<unknown>;
  complete(): boolean;
  frames(): Promise<unknown>;
  stamps(): Stamp[];
  publish(stamps: Stamp[] | null): void; // null: give up without stamps
}

export const READY_LIMIT_MS = 20000;

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/** Waits until fonts, pictures and PDF pages are drawn (at most 20 s), then reports once. */
export async function waitAndReport(env: ReportEnv): Promise<void> {
  const start = Date.now();
  while (Date.now() - start < READY_LIMIT_MS) {
    await env.fontsReady();
    if (env.complete()) {
      await env.frames();
      env.publish(env.stamps());
      return;
    }
    await sleep(20);
  }
  env.publish(null);
}
