import { describe, expect, it } from "vitest";
import { ellipseResidual, resample } from "./smartMeasures";
import { isScribble, smartInk } from "./smartInk";
import { dist, pathLength, pointSegDist, type Pt } from "./points";
import { smoothPass } from "./sampling";

// Deterministic hand tremor of under a unit.
const tremor = (i: number) => Math.sin(i * 12.9898) * 0.8;

function quadStroke(): Pt[] {
  const corners: Pt[] = [
    [0, 0],
    [200, 4],
    [197, 124],
    [-3, 120],
    [1, 2],
  ];
  const out: Pt[] = [];
  let i = 0;
  for (let s = 0; s < 4; s++) {
    const [a, b] = [corners[s], corners[s + 1]];
    for (let k = 0; k < 40; k++)
      out.push([a[0] + (b[0] - a[0]) * (k / 40) + tremor(i++), a[1] + (b[1] - a[1]) * (k / 40) + tremor(i++)]);
  }
  out.push([2, 3]);
  const th = (2 * Math.PI) / 180; // drawn two degrees off upright
  return out.map(([x, y]) => [x * Math.cos(th) - y * Math.sin(th) + 100, x * Math.sin(th) + y * Math.cos(th) + 50]);
}

function maxDistanceFromPath(points: readonly Pt[], path: readonly Pt[]): number {
  let worst = 0;
  for (const p of points) {
    let best = Infinity;
    for (let i = 1; i < path.length; i++) best = Math.min(best, pointSegDist(p, path[i - 1], path[i]));
    worst = Math.max(worst, best);
  }
  return worst;
}

describe("smart ink", () => {
  it("leaves a stroke shorter than 10 unchanged", () => {
    const p: Pt[] = [
      [0, 0],
      [3, 1],
      [6, 0],
      [9.5, 0.5],
    ];
    expect(pathLength(p)).toBeLessThan(10);
    expect(smartInk(p, null)).toEqual(p);
  });

  it("makes a hand-drawn, nearly upright quadrilateral an exact axis-aligned rectangle", () => {
    const out = smartInk(quadStroke(), null);
    const xs = [...new Set(out.map((p) => p[0]))];
    const ys = [...new Set(out.map((p) => p[1]))];
    const [minX, maxX, minY, maxY] = [Math.min(...xs), Math.max(...xs), Math.min(...ys), Math.max(...ys)];
    for (const [x, y] of out) {
      const onSide =
        Math.abs(x - minX) < 1e-9 ||
        Math.abs(x - maxX) < 1e-9 ||
        Math.abs(y - minY) < 1e-9 ||
        Math.abs(y - maxY) < 1e-9;
      expect(onSide).toBe(true);
    }
    expect(out[0]).toEqual(out[out.length - 1]);
    expect(maxX - minX).toBeGreaterThan(190);
    expect(maxY - minY).toBeGreaterThan(115);
  });

  it("makes a hand-drawn circle a closed ellipse", () => {
    const p: Pt[] = [];
    for (let k = 0; k <= 62; k++) {
      const a = (k / 64) * 2 * Math.PI;
      p.push([300 + 60 * Math.cos(a) + tremor(k), 200 + 55 * Math.sin(a) + tremor(k + 99)]);
    }
    const out = smartInk(p, null);
    expect(out[out.length - 1]).toEqual(out[0]);
    expect(ellipseResidual(out)).toBeLessThan(ellipseResidual(p));
    expect(ellipseResidual(out)).toBeLessThan(0.01);
  });

  it("only smooths handwriting", () => {
    const p: Pt[] = Array.from({ length: 9 }, (_, k) => [k * 14 + tremor(k), (k % 2 ? -30 : 0) + tremor(k + 5)] as Pt);
    const expected = smoothPass(smoothPass(resample(p, 3.2), 1), 1);
    expect(smartInk(p, null)).toEqual(expected);
  });

  it("never turns a self-crossing stroke into a shape", () => {
    const p: Pt[] = [];
    for (let k = 0; k <= 100; k++) {
      const t = 0.3 + (k / 100) * (2 * Math.PI - 0.2);
      p.push([80 * Math.sin(t), 40 * Math.sin(2 * t)]);
    }
    expect(isScribble(resample(p, 3.2))).toBe(true);
    const out = smartInk(p, null);
    expect(out[out.length - 1]).not.toEqual(out[0]);
    expect(maxDistanceFromPath(out, p)).toBeLessThan(4);
  });

  it("pulls a nearly straight stroke toward its chord without making it exact", () => {
    const p: Pt[] = Array.from({ length: 60 }, (_, i) => [i * 3, 1.5 * Math.sin((i / 59) * Math.PI)] as Pt);
    const out = smartInk(p, null);
    const mid = out[Math.floor(out.length / 2)];
    expect(Math.abs(mid[1])).toBeGreaterThan(0.01);
    expect(Math.abs(mid[1])).toBeLessThan(0.5);
    expect(dist(out[0], p[0])).toBeLessThan(1e-9);
  });
});
