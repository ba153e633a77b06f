import { describe, expect, it } from "vitest";
import type { ArrowItem } from "../model";
import { headPolygon, headSize } from "./arrow";
import { finishArrow, finishShape, finishStroke, type StrokeDraft } from "./finish";
import { centerLinePath, pressureHalfWidth, pressureOutline } from "./outline";
import { dist, type Pt } from "./points";

function draft(points: Pt[], extra: Partial<StrokeDraft> = {}): StrokeDraft {
  return {
    start: [100, 50],
    points,
    pressures: null,
    times: null,
    pen: true,
    highlighter: false,
    smart: false,
    width: 2,
    color: "#000",
    ...extra,
  };
}

describe("outlines and paths", () => {
  it.each([
    [4, 0.5, 2],
    [4, 1, 3],
    [4, 0, 1],
    [4, NaN, 2],
    [4, 7, 3],
  ])("pressure half-width (%d, %d) = %d", (w, p, half) => {
    expect(pressureHalfWidth(w, p)).toBe(half);
  });

  it("draws the centre line through quadratic curves to the midpoints", () => {
    expect(
      centerLinePath([
        [0, 0],
        [10, 0],
        [20, 10],
      ]),
    ).toBe("M 0 0 Q 10 0 15 5 L 20 10");
    expect(
      centerLinePath([
        [0, 0],
        [3, 4],
      ]),
    ).toBe("M 0 0 L 3 4");
  });

  it("a pressure-1 stroke is 1.5 × width in the middle and tapers to its ends", () => {
    const pts: Pt[] = Array.from({ length: 41 }, (_, i) => [i * 2, 0] as Pt);
    const poly = pressureOutline(
      pts,
      pts.map(() => 1),
      4,
    );
    const atMiddle = poly.filter((p) => Math.abs(p[0] - 40) < 1e-9).map((p) => p[1]);
    expect(Math.max(...atMiddle) - Math.min(...atMiddle)).toBeCloseTo(6, 9);
    const atStart = poly.filter((p) => p[0] === 0 && Math.abs(p[1]) < 0.5);
    expect(atStart.length).toBeGreaterThan(0);
    expect(pressureOutline([[0, 0]], null as unknown as undefined, 4)).toEqual([]);
  });
});

describe("finishing gestures", () => {
  it("a pen tap of width 2 becomes a 9-point dot of radius 0.04", () => {
    const made = finishStroke(draft([[0, 0]], { pressures: [0.5] }))!;
    expect(made.item.kind).toBe("stroke");
    const pts = (made.item as { points: Pt[] }).points;
    expect(pts).toHaveLength(9);
    for (const p of pts) expect(dist(p, [0.04, 0.04])).toBeCloseTo(0.04, 12);
    expect(made.x).toBeCloseTo(99.96, 12);
    expect("pressure" in made.item).toBe(false);
  });

  it("a highlighter tap makes nothing", () => {
    expect(finishStroke(draft([[0, 0]], { highlighter: true, pen: false }))).toBeNull();
  });

  it("stores pressure only when recorded for every point, never for highlighters", () => {
    const pts: Pt[] = [
      [0, 0],
      [5, 0],
      [10, 0],
      [15, 0],
    ];
    const pen = finishStroke(draft(pts, { pressures: [0.2, 0.4, 0.6, 0.8] }))!;
    expect((pen.item as { pressure?: number[] }).pressure).toHaveLength(4);
    const hl = finishStroke(draft(pts, { highlighter: true, pressures: [0.2, 0.4, 0.6, 0.8] }))!;
    expect(hl.item).toMatchObject({ highlighter: true, opacity: 0.4 });
    expect("pressure" in hl.item).toBe(false);
  });

  it("shapes of 3 units or less and arrows of 6 or less are not created", () => {
    expect(finishShape("rect", [0, 0], [3, 3], 2, "#000")).toBeNull();
    expect(finishShape("rect", [0, 0], [3.5, 1], 2, "#000")).not.toBeNull();
    const opts = { mode: "straight" as const, head: "drawn", body: "single", width: 2, color: "#000" };
    expect(finishArrow([0, 0], [6, 0], null, opts)).toBeNull();
    const line = finishShape("line", [10, 10], [0, 40], 2, "#000")!;
    expect(line).toMatchObject({
      x: 0,
      y: 10,
      item: { tail: [10, 0], head: [0, 30], head_style: "none", tail_style: "none" },
    });
  });
});

describe("arrow heads", () => {
  it.each([
    [100, 2, 11],
    [0.5, 2, 3.2],
    [10, 2, 4],
  ])("head size (%d, %d) = %d", (s, w, size) => {
    expect(headSize(s, w)).toBeCloseTo(size, 12);
  });

  it("a drawn head is the same on every call and depends on where it is", () => {
    const a = headPolygon([0, 0], [100, 20], 2, "drawn", 102);
    expect(headPolygon([0, 0], [100, 20], 2, "drawn", 102)).toEqual(a);
    expect(a).toHaveLength(15);
    expect(headPolygon([0, 0], [101, 20], 2, "drawn", 102)).not.toEqual(a);
  });

  it("a curved free arrow keeps its drawn shaft", () => {
    const path: Pt[] = Array.from({ length: 30 }, (_, i) => [i * 4, 30 * Math.sin((i / 29) * Math.PI)] as Pt);
    const made = finishArrow([0, 0], [116, 0], path, {
      mode: "free",
      head: "open",
      body: "double",
      width: 2,
      color: "#111",
    })!;
    const item = made.item as ArrowItem;
    expect(item.shaft!.length).toBe(30);
    expect(item).toMatchObject({ head_style: "open", tail_style: "none", body: "double" });
  });
});
