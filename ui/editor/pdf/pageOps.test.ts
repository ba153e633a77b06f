import { PDFDocument } from "pdf-lib";
import { describe, expect, it } from "vitest";
import type { CanvasObject, GroupObject, PdfObject } from "../model";
import { planJoin } from "./join";
import {
  applyJoin,
  choosePages,
  customNumbering,
  defaultNumbering,
  dropPages,
  insertionIndex,
  joinOrder,
  resizedPageWidth,
  separatePages,
  setMasks,
  type LastDrops,
} from "./pageOps";

const mask = (page: number) => ({ page, x: 0.4, y: 0.9, w: 0.2, h: 0.05, color: "#ffffff" });
const pdf = (id: string, extra: Partial<PdfObject> = {}): PdfObject => ({
  id,
  type: "pdf",
  x: 100,
  y: 50,
  z: 3,
  media: "media/a.pdf",
  pages: [1, 2, 3],
  aspects: [1, 1, 1],
  layout: "stack",
  pageWidth: 100,
  gap: 14,
  ...extra,
});
const fold = (children: string[]): GroupObject => ({
  id: "g_1",
  type: "group",
  x: 0,
  y: 0,
  z: 1,
  width: 300,
  children,
});

describe("dropping pages out", () => {
  it("keeps the rest in place and puts the dropped pages at x + width + 28 with their masks", () => {
    const o = pdf("p_a", { masks: [mask(1), mask(3)] as never, layout: "row", locked: true });
    const last: LastDrops = new Map();
    const r = dropPages([o, fold(["p_a"])], "p_a", [3], last, "p_new")!;
    const rest = r.objects.find((q) => q.id === "p_a") as PdfObject;
    const made = r.objects.find((q) => q.id === "p_new") as PdfObject;
    expect([rest.pages, rest.layout, rest.masks, rest.x]).toEqual([[1, 2], "row", [mask(1)], 100]);
    // The rest is two pages side by side: 214 wide.
    expect([made.x, made.y, made.z, made.pages, made.layout, made.masks, made.locked]).toEqual([
      100 + 214 + 28,
      50,
      4,
      [3],
      "stack",
      [mask(3)],
      undefined,
    ]);
    expect((r.objects.find((q) => q.id === "g_1") as GroupObject).children).toEqual(["p_a", "p_new"]);
  });

  it("does nothing when none or all pages go", () => {
    expect(dropPages([pdf("p_a")], "p_a", [], new Map())).toBeNull();
    expect(dropPages([pdf("p_a")], "p_a", [3, 1, 2], new Map())).toBeNull();
  });

  it("places a second drop of the same file 24 right and below the first, lower while it overlaps", () => {
    const last: LastDrops = new Map();
    const first = dropPages([pdf("p_a")], "p_a", [3], last, "p_1")!;
    const one = first.objects.find((q) => q.id === "p_1") as PdfObject;
    // Something sits right under the first drop: the second moves down by 40.
    const blocker: CanvasObject = pdf("p_x", { x: one.x + 24, y: one.y + 100 + 14, pages: [1], media: "media/b.pdf" });
    const second = dropPages([...first.objects, blocker], "p_a", [2], last, "p_2")!;
    const two = second.objects.find((q) => q.id === "p_2") as PdfObject;
    expect(two.x).toBe(one.x + 24);
    expect(two.y).toBe(one.y + 100 + 14 + 3 * 40);
  });
});

describe("separating and joining", () => {
  it("separates every page where it stood and puts the new ids in the fold", () => {
    const r = separatePages([fold(["p_a"]), pdf("p_a", { masks: [mask(2)] as never })], "p_a", ["p_1", "p_2", "p_3"])!;
    const made = r.objects.filter((q) => q.type === "pdf") as PdfObject[];
    expect(made.map((m) => [m.id, m.x, m.y, m.z, m.pages])).toEqual([
      ["p_1", 100, 50, 4, [1]],
      ["p_2", 100, 164, 5, [2]],
      ["p_3", 100, 278, 6, [3]],
    ]);
    expect(made.map((m) => m.masks)).toEqual([undefined, [mask(2)], undefined]);
    expect((r.objects[0] as GroupObject).children).toEqual(["p_1", "p_2", "p_3"]);
    expect(separatePages([pdf("p_b", { pages: [1] })], "p_b")).toBeNull();
  });

  it("orders by y, x, first page and joins into the first one's place once per fold", () => {
    const a = pdf("p_a", { y: 10, x: 500, pages: [4], masks: [mask(4)] as never, numbering: "custom" });
    const b = pdf("p_b", { y: 10, x: 20, pages: [2], pageWidth: 300, locked: true });
    const c = pdf("p_c", { y: 0, x: 900, pages: [9] });
    const list = [fold(["p_a", "x", "p_b"]), a, b, c];
    const members = joinOrder(list, ["p_a", "p_b", "p_c"]);
    expect(members.map((m) => m.id)).toEqual(["p_c", "p_b", "p_a"]);
    const r = applyJoin(
      list,
      members,
      { media: "media/a.pdf", pages: [9, 2, 4], aspects: [1, 1, 1], masks: [mask(4)] },
      "p_j",
    );
    expect(r.objects.map((o) => o.id)).toEqual(["g_1", "p_j"]);
    const j = r.objects[1] as PdfObject;
    expect([j.x, j.y, j.pageWidth, j.locked, j.numbering, j.layout, j.masks]).toEqual([
      900,
      0,
      100,
      undefined,
      "custom",
      "stack",
      [mask(4)],
    ]);
    expect((r.objects[0] as GroupObject).children).toEqual(["p_j", "x"]);
  });

  it("joins different files into a new PDF of pages 1…n with the masks renumbered", async () => {
    const make = async (sizes: [number, number][]) => {
      const d = await PDFDocument.create();
      for (const s of sizes) d.addPage(s);
      return d.save();
    };
    const files: Record<string, Uint8Array> = {
      "media/a.pdf": await make([
        [100, 200],
        [100, 100],
      ]),
      "media/b.pdf": await make([
        [200, 100],
        [50, 50],
        [100, 300],
      ]),
    };
    let stored: Uint8Array | null = null;
    const io = {
      read: async (k: string) => {
        if (!files[k]) throw new Error("media-missing");
        return files[k];
      },
      put: async (bytes: Uint8Array) => {
        stored = bytes;
        return { key: "media/new.pdf", mime: "application/pdf", size: bytes.length };
      },
    };
    const a = pdf("p_a", { pages: [2, 1], aspects: [1, 2] });
    const b = pdf("p_b", { y: 900, media: "media/b.pdf", pages: [3, 7, 1], masks: [mask(1)] as never });
    const plan = await planJoin([a, b], io);
    expect(plan.pages).toEqual([1, 2, 3, 4]);
    expect(plan.aspects).toEqual([1, 2, 3, 0.5]);
    expect(plan.masks).toEqual([{ ...mask(1), page: 4 }]);
    expect(plan.stored?.key).toBe("media/new.pdf");
    expect((await PDFDocument.load(stored!)).getPageCount()).toBe(4);
    await expect(planJoin([a, pdf("p_c", { media: "media/gone.pdf" })], io)).rejects.toThrow();
  });
});

describe("small rules", () => {
  it("toggles and replaces the chosen pages", () => {
    const start = new Map([
      ["p_a", [1]],
      ["p_b", [2]],
    ]);
    expect([...choosePages(start, "p_a", [3], false, false)]).toEqual([["p_a", [3]]]);
    expect([...choosePages(start, "p_a", [3], false, true)]).toEqual([
      ["p_a", [3]],
      ["p_b", [2]],
    ]);
    expect([...choosePages(start, "p_a", [1], true, false)]).toEqual([["p_b", [2]]]);
  });

  it("finds where a dragged page goes", () => {
    const boxes = [
      { x: 0, y: 0, w: 100, h: 100 },
      { x: 114, y: 0, w: 100, h: 100 },
      { x: 0, y: 114, w: 100, h: 100 },
    ];
    expect(insertionIndex("stack", boxes, 500, 40)).toBe(0);
    expect(insertionIndex("row", boxes, 120, 0)).toBe(1);
    // Pair layouts: within the band the x decides, outside it the y.
    expect(insertionIndex("pair-odd", boxes, 150, 50)).toBe(1);
    expect(insertionIndex("pair-odd", boxes, 150, 95)).toBe(2);
    expect(insertionIndex("pair-odd", boxes, 150, 400)).toBe(3);
  });

  it("resizes from the larger of dx and dy over the aspect, at least 80", () => {
    expect(resizedPageWidth(100, [2], 10, 60)).toBe(130);
    expect(resizedPageWidth(100, [], -500, -500)).toBe(80);
    expect(resizedPageWidth(100, [], -500, 0)).toBe(100);
    expect(resizedPageWidth(100, [0.01], 0, 10)).toBe(150);
  });

  it("numbering: mode, older flag, stored default", () => {
    expect(customNumbering({ hideNumbers: true, masks: [mask(1)] as never })).toBe(true);
    expect(customNumbering({ hideNumbers: true, masks: [] })).toBe(false);
    expect(customNumbering({ numbering: "default", hideNumbers: true, masks: [mask(1)] as never })).toBe(false);
    const o = setMasks(pdf("p_a", { hideNumbers: true, masks: [mask(1)] as never }), [], "default");
    expect([o.masks, o.hideNumbers, o.numbering]).toEqual([undefined, undefined, "default"]);
    expect(defaultNumbering({ getItem: () => "default" })).toBe("default");
    expect(
      defaultNumbering({
        getItem: () => {
          throw new Error("no");
        },
      }),
    ).toBe("custom");
  });
});

describe("page layers", () => {
  it("keeps picture boxes between slivers and page backgrounds", async () => {
    const { pictureBoxes, cropRect } = await import("./layers");
    // Three corners each: a picture, a sliver, the page background.
    const coords = [0.1, 0.1, 0.1, 0.5, 0.6, 0.1, 0.2, 0.2, 0.2, 0.21, 0.9, 0.2, -0.05, 0, -0.05, 1, 1.05, 0];
    const boxes = pictureBoxes(coords, 200, 100);
    expect(boxes).toEqual([{ x: 20, y: 10, w: 100, h: 40 }]);
    expect(cropRect(boxes[0], { w: 200, h: 100 }, 400, 200)).toEqual({ sx: 40, sy: 20, sw: 200, sh: 80 });
    expect(cropRect({ x: 0, y: 0, w: 1, h: 1 }, { w: 200, h: 100 }, 400, 200)).toBeNull();
  });

  it("places text runs by the viewport and font metrics", async () => {
    const { placeRun, unmaskedRuns } = await import("./layers");
    // Viewport at scale 2 of a 100 × 200 page: y flips.
    const vt = [2, 0, 0, -2, 0, 400];
    const r = placeRun({ str: "12", transform: [10, 0, 0, 10, 40, 20], width: 10 }, { ascent: 0.75 }, vt, 2)!;
    expect(r).toEqual({ text: "12", left: 80, top: 360 - 15, width: 20, height: 20, angle: 0 });
    expect(placeRun({ str: "", transform: [1, 0, 0, 1, 0, 0] }, undefined, vt, 2)).toBeNull();
    const rot = placeRun({ str: "up", transform: [0, 10, -10, 0, 40, 20] }, undefined, [1, 0, 0, 1, 0, 0], 1)!;
    expect(rot.angle).toBeCloseTo(90);
    expect(rot.width).toBeCloseTo(10);
    const mask = { page: 1, x: 0.3, y: 0.8, w: 0.3, h: 0.2, color: "#fff" };
    expect(unmaskedRuns([r], [mask], { w: 200, h: 400 })).toEqual([]);
    expect(unmaskedRuns([r], [{ ...mask, y: 0 }], { w: 200, h: 400 })).toEqual([r]);
  });
});

describe("stream iteration", () => {
  it("adds async iteration to a stream prototype that lacks it", async () => {
    const { ensureStreamIteration } = await import("./streams");
    class Plain {
      constructor(private items: number[]) {}
      getReader() {
        const items = [...this.items];
        return {
          read: async () => (items.length ? { done: false, value: items.shift() } : { done: true, value: undefined }),
          releaseLock: () => {},
        };
      }
    }
    ensureStreamIteration(Plain.prototype as never);
    const seen: number[] = [];
    for await (const v of new Plain([1, 2, 3]) as unknown as AsyncIterable<number>) seen.push(v);
    expect(seen).toEqual([1, 2, 3]);
  });
});
