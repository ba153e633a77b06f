import { describe, expect, it } from "vitest";
import { sumWheel, wheelPixels } from "./wheelFont";

describe("font size by wheel", () => {
  it("steps once per 80 pixels, restarting on a turn and after 350 ms", () => {
    let s = sumWheel(null, 50, 0);
    expect(s.step).toBe(0);
    s = sumWheel(s.next, 40, 100);
    expect([s.step, s.next.sum]).toEqual([-1, 0]);
    s = sumWheel(s.next, 60, 150);
    s = sumWheel(s.next, -60, 200);
    expect([s.step, s.next.sum]).toEqual([0, -60]);
    s = sumWheel(s.next, -60, 700);
    expect([s.step, s.next.sum]).toEqual([0, -60]);
    expect(sumWheel(s.next, -30, 800).step).toBe(1);
    expect([wheelPixels(3, 1), wheelPixels(1, 2), wheelPixels(7, 0)]).toEqual([99, 100, 7]);
  });
});
