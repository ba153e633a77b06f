import { describe, expect, it } from "vitest";
import type { ArrowItem, CanvasObject, DrawingObject, GroupObject, ShapeItem, StrokeItem } from "../model";
import { eraserPass } from "./eraser";
import { pointHit } from "./hitTest";
import { lassoMembers, lassoPolygon } from "./lasso";
import { pageBoxes, pdfSize } from "./pdfLayout";
import type { Pt } from "./points";
import { resizeDrawing, resizeImage } from "./resize";

let counter = 0;
const makeId = () => `d_new${++counter}`;

function stroke(id: string, points: Pt[], extra: Partial<StrokeItem> = {}): DrawingObject {
  return { id, type: "drawing", x: 0, y: 0, z: 3, item: { kind: "stroke", points, width: 2, color: "#123", ...extra } };
}
function shape(id: string, s: Partial<ShapeItem>): DrawingObject {
  return {
    id,
    type: "drawing",
    x: 100,
    y: 100,
    z: 1,
    item: { kind: "shape", shape: "rect", w: 100, h: 60, width: 2, color: "#000", fill: null, ...s },
  };
}
const line = (n: number, step = 1): Pt[] => Array.from({ length: n }, (_, i) => [i * step, 0] as Pt);

describe("eraser", () => {
  it("an area erase across a stroke's middle leaves two strokes in the same folds", () => {
    const fold: GroupObject = { id: "g_1", type: "group", x: -10, y: -10, z: 0, width: 200, children: ["d_a"] };
    const out = eraserPass(
      [fold, stroke("d_a", line(101), { pressure: line(101).map(() => 0.5) })],
      [50, -20],
      [50, 20],
      5,
      "area",
      makeId,
    )!;
    const strokes = out.filter((o): o is DrawingObject => o.type === "drawing");
    expect(strokes.map((s) => s.id)).toEqual(["d_a", "d_new1"]);
    expect(strokes[0].x).toBe(0);
    expect(strokes[1].x).toBeGreaterThan(50);
    expect(strokes.every((s) => s.z === 3 && !("pressure" in s.item))).toBe(true);
    expect((out[0] as GroupObject).children).toEqual(["d_a", "d_new1"]);
  });

  it("a filled rectangle goes whole, an unfilled one leaves one stroke", () => {
    const cut = [100, 130] as Pt;
    expect(
      eraserPass([shape("d_f", { fill: "#f00" })], [cut[0] - 10, cut[1]], [cut[0] + 10, cut[1]], 4, "area", makeId),
    ).toEqual([]);
    const out = eraserPass([shape("d_u", {})], [cut[0] - 10, cut[1]], [cut[0] + 10, cut[1]], 4, "area", makeId)!;
    expect(out).toHaveLength(1);
    expect(out[0]).toMatchObject({ id: "d_u", item: { kind: "stroke", width: 2, color: "#000" } });
  });

  it("splitting an arrow keeps each end's style on its own piece", () => {
    const arrow: DrawingObject = {
      id: "d_arr",
      type: "drawing",
      x: 0,
      y: 0,
      z: 2,
      item: {
        kind: "arrow",
        tail: [0, 0],
        head: [200, 0],
        c1: [66, 0],
        c2: [133, 0],
        width: 2,
        color: "#000",
        head_style: "open",
        tail_style: "arrow",
      },
    };
    const [tailPiece, headPiece] = eraserPass([arrow], [100, -10], [100, 10], 5, "area", makeId)! as DrawingObject[];
    expect(headPiece.item).toMatchObject({ head_style: "open", tail_style: "none" });
    expect(tailPiece.item).toMatchObject({ head_style: "none", tail_style: "arrow" });
    expect(tailPiece.id).toBe("d_arr");
  });

  it("trims a highlighter into runs under one id, and removes it when nothing is left", () => {
    const hl = stroke("d_h", line(41, 5), { highlighter: true, opacity: 0.3, width: 8 });
    const [trimmed] = eraserPass([hl], [100, -20], [100, 20], 6, "area", makeId)! as DrawingObject[];
    const item = trimmed.item as StrokeItem;
    expect(trimmed.id).toBe("d_h");
    expect(item.parts).toHaveLength(1);
    expect(item).toMatchObject({ highlighter: true, opacity: 0.3 });
    const gap = item.parts![0][0][0] + trimmed.x - (item.points[item.points.length - 1][0] + trimmed.x);
    expect(gap).toBeGreaterThan(2 * 6 + 8); // the square ends clear the ring
    expect(eraserPass([hl], [-10, 0], [220, 0], 6, "area", makeId)).toEqual([]);
  });

  it("reports no change when nothing is touched, and removes whole strokes in shape mode", () => {
    const s = stroke("d_s", line(50));
    expect(eraserPass([s], [0, 40], [50, 40], 5, "area", makeId)).toBeNull();
    expect(eraserPass([s], [25, -5], [25, 5], 1, "shape", makeId)).toEqual([]);
  });
});

describe("lasso and hit test", () => {
  const box = (right: number): Pt[] => [
    [-0.5, -5],
    [right, -5],
    [right, 5],
    [-0.5, 5],
    [-0.5, -5],
  ];
  const hundred = stroke("d_l", line(100));
  const bounds = () => ({ x: 0, y: 0, w: 1, h: 1 });

  it("69 % inside a lasso is not a member, 70 % is", () => {
    expect(lassoMembers([hundred], box(68.5), bounds)).toEqual([]);
    expect(lassoMembers([hundred], box(69.5), bounds)).toEqual(["d_l"]);
  });

  it("other objects count by the centre of their bounds", () => {
    const img = { id: "i_1", type: "image", x: 0, y: 0, z: 1, media: "m", width: 10, height: 10 } as CanvasObject;
    const poly: Pt[] = [
      [-1, -1],
      [6, -1],
      [6, 6],
      [-1, 6],
    ];
    expect(lassoMembers([img], poly, () => ({ x: 0, y: 0, w: 10, h: 10 }))).toEqual(["i_1"]);
    expect(lassoMembers([img], poly, () => ({ x: 0, y: 0, w: 14, h: 14 }))).toEqual([]);
  });

  it("closes an open lasso back to its start", () => {
    const poly = lassoPolygon([
      [0, 0],
      [100, 0],
      [100, 100],
      [0, 100],
      [0, 40],
    ]);
    expect(poly[poly.length - 1]).toEqual([0, 0]);
    expect(poly.length).toBeGreaterThan(5);
  });

  it("the rightmost outline point of an ellipse hits, its centre does not", () => {
    const e = shape("d_e", { shape: "ellipse" });
    expect(pointHit(e, 200, 130)).toBe(true);
    expect(pointHit(e, 150, 130)).toBe(false);
  });

  it("the drawn shaft of a curved arrow hits along the curve, not along the chord", () => {
    const shaft: Pt[] = Array.from({ length: 21 }, (_, i) => [i * 10, 60 * Math.sin((i / 20) * Math.PI)] as Pt);
    const arrow: DrawingObject = {
      id: "d_c",
      type: "drawing",
      x: 0,
      y: 0,
      z: 1,
      item: { kind: "arrow", tail: [0, 0], head: [200, 0], c1: [66, 0], c2: [133, 0], width: 2, color: "#000", shaft },
    };
    expect(pointHit(arrow, 100, 60)).toBe(true);
    expect(pointHit(arrow, 100, 0)).toBe(false);
  });
});

describe("resizing", () => {
  it("factor −1 mirrors a stroke and keeps its width and pressure", () => {
    const s: DrawingObject = {
      id: "d_r",
      type: "drawing",
      x: 10,
      y: 0,
      z: 1,
      item: {
        kind: "stroke",
        points: [
          [0, 0],
          [10, 5],
        ],
        width: 3,
        color: "#000",
        pressure: [0.2, 0.9],
      },
    };
    const out = resizeDrawing(s, 0, 0, -1, 1);
    expect(out.x).toBe(-20);
    expect(out.item).toEqual({
      kind: "stroke",
      points: [
        [10, 0],
        [0, 5],
      ],
      width: 3,
      color: "#000",
      pressure: [0.2, 0.9],
    });
  });

  it("mirrors an arrow's head to the other side", () => {
    const a: DrawingObject = {
      id: "d_m",
      type: "drawing",
      x: 0,
      y: 0,
      z: 1,
      item: { kind: "arrow", tail: [0, 0], head: [30, 0], c1: [10, 0], c2: [20, 0], width: 1, color: "#000" },
    };
    const item = resizeDrawing(a, 0, 0, -1, 1).item as ArrowItem;
    expect(item.tail).toEqual([30, 0]);
    expect(item.head).toEqual([0, 0]);
  });

  it("an image stored with width 0 resizes to finite sizes of at least 24", () => {
    const img = { id: "i_0", type: "image" as const, x: 0, y: 0, z: 1, media: "m", width: 0, height: 0 };
    for (const dx of [-50, 0, 30]) {
      const { width, height } = resizeImage(img, dx, dx, false);
      expect(Number.isFinite(width) && Number.isFinite(height)).toBe(true);
      expect(Math.min(width, height)).toBeGreaterThanOrEqual(24);
    }
    const r = resizeImage({ ...img, width: 400, height: 200 }, 40, 0, false);
    expect([r.width, r.height].map((v) => Math.round(v * 1e9) / 1e9)).toEqual([440, 220]);
  });
});

describe("PDF page boxes", () => {
  it("pair-even puts the first page alone on the right", () => {
    const boxes = pageBoxes([1, 2, 3], [1, 1, 1], "pair-even", 100, 14);
    expect(boxes.map((b) => [b.x, b.y])).toEqual([
      [114, 0],
      [0, 114],
      [114, 114],
    ]);
    expect(pdfSize({ pages: [1, 2, 3], aspects: [1, 1, 1], layout: "pair-even", pageWidth: 100, gap: 14 })).toEqual({
      w: 214,
      h: 214,
    });
  });

  it("rows take their tallest page and unusable aspects count as 1.294", () => {
    const boxes = pageBoxes([1, 2, 3], [0.5, -1, 2], "pair-odd", 100, 10);
    expect(boxes.map((b) => [b.x, b.y, b.h])).toEqual([
      [0, 0, 50],
      [110, 0, 129.4],
      [0, 139.4, 200],
    ]);
    expect(pdfSize({ pages: [], aspects: [], layout: "stack", pageWidth: 100 })).toEqual({ w: 100, h: 129.4 });
  });
});
