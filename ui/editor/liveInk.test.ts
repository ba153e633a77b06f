import { describe, expect, it } from "vitest";
import { growInkRegion } from "./liveInk";

describe("live-ink region", () => {
  it("grows by 160 device pixels around what leaves it, and only then", () => {
    const first = growInkRegion(null, { x: 10.5, y: 20, w: 5, h: 5 }, 2);
    expect(first).toEqual({ x: -310, y: -300, w: 646, h: 645 });
    expect(growInkRegion(first, { x: 0, y: 0, w: 100, h: 100 }, 2)).toBe(first);
    const grown = growInkRegion(first, { x: 300, y: 0, w: 40, h: 10 }, 1);
    expect(grown).toEqual({ x: -470, y: -460, w: 970, h: 965 });
  });
});
