import { afterEach, describe, expect, it, vi } from "vitest";
import { loadJob } from "./job";
import type { PrintPage } from "./job";
import { collectStamps, READY_LIMIT_MS, waitAndReport, type SheetView } from "./report";

const page = (extra: Partial<PrintPage> = {}): PrintPage => ({
  x: 0,
  y: 0,
  w: 714,
  h: 1043,
  scale: 1,
  ox: 0,
  oy: 0,
  clip: false,
  titleBlock: 0,
  number: 1,
  total: 1,
  ...extra,
});

// A sheet at (10, 20) whose content box starts 40 px in.
const sheet = (stamps: SheetView["stamps"]): SheetView => ({
  box: { left: 10, top: 20, right: 804, bottom: 1143 },
  content: { left: 50, top: 60, right: 764, bottom: 1103 },
  stamps,
});

describe("collectStamps", () => {
  it("reports boxes inside the content box and skips one ending at its left edge + 1", () => {
    const stamps = collectStamps(
      [
        sheet([
          { box: { left: 100, top: 100, right: 400, bottom: 300 }, stamp: "media/ab.pdf|2", slot: "90,80,300,200" },
          { box: { left: -200, top: 100, right: 51, bottom: 300 }, stamp: "media/ab.pdf|3", slot: "0,0,1,1" },
          { box: { left: -200, top: 100, right: 51.5, bottom: 300 }, stamp: "media/ab.pdf|4", slot: "0,0,1,1" },
        ]),
      ],
      [page()],
    );
    expect(stamps).toEqual([
      { sheet: 0, key: "media/ab.pdf", page: 2, x: 90, y: 80, w: 300, h: 200, clip: [40, 40, 714, 1043] },
      { sheet: 0, key: "media/ab.pdf", page: 4, x: -210, y: 80, w: 251.5, h: 200, clip: [40, 40, 714, 1043] },
    ]);
  });

  it("keeps only boxes whose slot matches one of the page's slots within 1 px", () => {
    const box = { left: 100, top: 100, right: 400, bottom: 300 };
    const stamps = collectStamps(
      [
        sheet([
          { box, stamp: "media/a.pdf|1", slot: "10.5,20.9,300,200" },
          { box, stamp: "media/a.pdf|2", slot: "10,22,300,200" },
        ]),
      ],
      [page({ pdfSlots: [[10, 20, 300, 200]] })],
    );
    expect(stamps.map((s) => s.page)).toEqual([1]);
  });
});

describe("the page's report", () => {
  afterEach(() => vi.useRealTimers());

  it("a job that cannot be had gives its status, and the page is ready after 20 s without stamps", async () => {
    const loaded = await loadJob(async () => ({ ok: false, status: 500, text: async () => "" }));
    expect(loaded).toEqual({ error: "job 500" });

    vi.useFakeTimers();
    const published: unknown[] = [];
    const done = waitAndReport({
      fontsReady: async () => undefined,
      complete: () => false,
      frames: async () => undefined,
      stamps: () => [],
      publish: (stamps) => published.push(stamps),
    });
    await vi.advanceTimersByTimeAsync(READY_LIMIT_MS - 200);
    expect(published).toEqual([]);
    await vi.advanceTimersByTimeAsync(400);
    await done;
    expect(published).toEqual([null]);
  });

  it("reports the stamps once everything is drawn", async () => {
    const loaded = await loadJob(async () => ({ ok: true, status: 200, text: async () => '{"stampIds":[]}' }));
    expect(loaded).toEqual({ job: { stampIds: [] } });
    const published: unknown[] = [];
    await waitAndReport({
      fontsReady: async () => undefined,
      complete: () => true,
      frames: async () => undefined,
      stamps: () => [],
      publish: (stamps) => published.push(stamps),
    });
    expect(published).toEqual([[]]);
  });
});
