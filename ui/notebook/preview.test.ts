import { describe, expect, it } from "vitest";
import {
  buildPages,
  growPages,
  lowestContent,
  nearestPage,
  pageForWorldY,
  sheetOf,
  worldAtPageOffset,
  zoomLarger,
  zoomSmaller,
  offsetInPage,
} from "./preview";

describe("preview zoom steps", () => {
  it.each([
    [95, 100, 90],
    [100, 110, 90],
    [40, 50, 40],
    [1000, 1000, 990],
    [43, 50, 40],
  ])("from %i%% larger goes to %i, smaller to %i", (p, up, down) => {
    expect(zoomLarger(p)).toBe(up);
    expect(zoomSmaller(p)).toBe(down);
  });
});

describe("pages", () => {
  const sheet = sheetOf(undefined);
  const boxes = [
    { x: 0, y: 0, w: 1428, h: 1000 },
    { x: 0, y: 1000, w: 1428, h: 1000, scale: 0 },
    { x: 10, y: 2200, w: 300, h: 0, scale: 2, clip: true, ids: ["p1"] },
  ];

  it("takes the base scale from the content width and gives the first page the title block", () => {
    const { base, pages } = buildPages(boxes, sheet, "");
    expect(base).toBeCloseTo(714 / 1428);
    expect(pages[1].scale).toBe(base);
    expect(pages[2].scale).toBe(2);
    expect(pages[2].h).toBe(1);
    expect(pages[2].only?.ids.has("p1")).toBe(true);
    expect([pages[0].titleBlock, pages[1].titleBlock]).toEqual([40, 0]);
    expect(pages[0].title).toBe("Untitled");
    expect(sheetOf("landscape")).toEqual({ w: 1123, h: 794 });
  });

  it("finds the page of a world y, clamping above and below", () => {
    const { pages } = buildPages(boxes, sheet, "T");
    expect(pageForWorldY(pages, 1500)).toEqual({ index: 1, fraction: 0.5 });
    expect(pageForWorldY(pages, -50).index).toBe(0);
    expect(pageForWorldY(pages, 9000).index).toBe(2);
  });

  it("returns to the world point it opened on", () => {
    const { pages } = buildPages(boxes, sheet, "T");
    const page = pages[1];
    const offset = offsetInPage(page, 0.25, 1.5);
    expect(worldAtPageOffset(page, offset, 1.5, sheet).y).toBeCloseTo(1250);
    expect(worldAtPageOffset(page, -1000, 1.5, sheet).y).toBe(1000);
    expect(nearestPage([0, 1200, 2400], [1100, 1100, 1100], 1150)).toBe(0);
    expect(nearestPage([0, 1200, 2400], [1100, 1100, 1100], 1500)).toBe(1);
    expect(nearestPage([0, 1200, 2400], [1100, 1100, 1100], 9999)).toBe(2);
  });

  it("grows by copies of the last page, at most 30 at a time, never after a clipped page", () => {
    const { pages } = buildPages(boxes.slice(0, 2), sheet, "T");
    const content = 1123 - 80;
    const lastEnd = 1000 + content / pages[1].scale;
    expect(growPages(pages, lastEnd + 0.4, sheet)).toHaveLength(0);
    const grown = growPages(pages, lastEnd + 1, sheet);
    expect(grown).toHaveLength(1);
    expect(grown[0]).toMatchObject({ y: lastEnd, titleBlock: 0 });
    expect(growPages(pages, lastEnd + 1e7, sheet)).toHaveLength(30);
    expect(growPages(buildPages(boxes, sheet, "T").pages, 1e7, sheet)).toHaveLength(0);
  });
});

describe("the lowest content", () => {
  const item = (id: string, type: string, bottom: number, extra: object = {}) => ({
    id,
    type,
    y: 0,
    bottom: () => bottom,
    ...extra,
  });
  it("leaves out blank text and what collapsed folds hide, and counts a collapsed fold to 28 below its marker", () => {
    expect(
      lowestContent([
        item("a", "drawing", 500),
        item("t", "text", 9000, { blank: true }),
        item("h", "drawing", 8000),
        item("g", "group", 7000, { collapsed: true, children: ["h"], marker_y: 600 }),
      ]),
    ).toBe(628);
  });
});
