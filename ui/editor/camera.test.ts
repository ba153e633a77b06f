import { describe, expect, it } from "vitest";
import {
  DEFAULT_CAMERA,
  fitCamera,
  frameCamera,
  leftBand,
  paperBackground,
  renderBand,
  startCamera,
  tileKey,
  validCamera,
  wheelCamera,
  type WheelInput,
} from "./camera";

const wheel = (e: Partial<WheelInput>): WheelInput => ({
  deltaX: 0,
  deltaY: 0,
  deltaMode: 0,
  ctrl: false,
  shift: false,
  middleHeld: false,
  px: 0,
  py: 0,
  ...e,
});

describe("camera", () => {
  it("tile key of {60, 40, 1} in 800 × 600 is -1|-1|800, and the zoom snaps to powers of √2", () => {
    expect(tileKey(DEFAULT_CAMERA, 800, 600)).toBe("-1|-1|800");
    expect(tileKey({ x: 0, y: 0, z: 1.3 }, 800, 600)).toBe(`0|0|${800 / Math.SQRT2}`);
    expect(tileKey({ x: 0, y: 0, z: 0 }, 100, 100)).toBe("0|0|400");
  });

  it("the view leaves the render band only past a tile", () => {
    const band = renderBand(DEFAULT_CAMERA, 800, 600);
    expect(band).toEqual({ x: -1600, y: -1600, w: 3200, h: 3200 });
    expect(leftBand(band, { x: -500, y: -500, z: 1 }, 800, 600)).toBe(false);
    expect(leftBand(band, { x: -1000, y: -500, z: 1 }, 800, 600)).toBe(true);
    expect(leftBand(band, { x: 0, y: 0, z: 0.5 }, 800, 600)).toBe(false);
    expect(leftBand(band, { x: 0, y: 0, z: 0.2 }, 800, 600)).toBe(true);
    expect(leftBand(band, DEFAULT_CAMERA, 0, 0)).toBe(true);
  });

  it("fit of (0,0,1000,500) in 1080 × 580 is {40, 40, 1}, never zooming in past 1 nor out past 0.15", () => {
    expect(fitCamera([{ x: 0, y: 0, w: 1000, h: 500 }], 1080, 580)).toEqual({ x: 40, y: 40, z: 1 });
    expect(fitCamera([{ x: 0, y: 0, w: 10, h: 10 }], 1080, 580)!.z).toBe(1);
    expect(fitCamera([{ x: 0, y: 0, w: 1e6, h: 10 }], 1080, 580)!.z).toBe(0.15);
    expect(fitCamera([], 1080, 580)).toBeNull();
  });

  it.each([
    [100, 60],
    [-500, 560],
    [60, 60],
  ])("start camera with minX %d has x %d", (minX, x) => {
    expect(
      startCamera([
        { x: minX, y: 10, w: 5, h: 5 },
        { x: 900, y: 300, w: 5, h: 5 },
      ]),
    ).toEqual({ x, y: 30, z: 1 });
  });

  it("an empty note starts at the default camera; a kept camera needs finite numbers and a positive zoom", () => {
    expect(startCamera([])).toEqual(DEFAULT_CAMERA);
    expect(validCamera([1, 2, 0])).toBeNull();
    expect(validCamera([1, NaN, 1])).toBeNull();
    expect(validCamera([1, 2, 0.5])).toEqual({ x: 1, y: 2, z: 0.5 });
  });

  it("ctrl+wheel keeps the point under the pointer and stays within 0.15..30", () => {
    const cam = { x: 60, y: 40, z: 1 };
    const next = wheelCamera(cam, wheel({ ctrl: true, deltaY: -100, px: 300, py: 200 }), false);
    expect((300 - next.x) / next.z).toBeCloseTo((300 - cam.x) / cam.z, 9);
    expect(next.z).toBeCloseTo(Math.exp(0.15), 12);
    expect(wheelCamera(cam, wheel({ ctrl: true, deltaY: 100000 }), false).z).toBe(0.15);
    expect(wheelCamera(cam, wheel({ ctrl: true, deltaY: 2.5 }), false).z).toBeCloseTo(Math.exp(-0.025), 12);
    expect(wheelCamera(cam, wheel({ ctrl: true, deltaY: 49.5 }), false).z).toBeCloseTo(Math.exp(-0.4), 12);
  });

  it("shift pans sideways, inverted when the setting says so", () => {
    expect(wheelCamera(DEFAULT_CAMERA, wheel({ shift: true, deltaY: 10 }), false)).toEqual({ x: 50, y: 40, z: 1 });
    expect(wheelCamera(DEFAULT_CAMERA, wheel({ shift: true, deltaY: 10 }), true)).toEqual({ x: 70, y: 40, z: 1 });
    expect(wheelCamera(DEFAULT_CAMERA, wheel({ deltaX: 5, deltaY: 10 }), false)).toEqual({ x: 55, y: 30, z: 1 });
  });

  it("frames a rectangle centred when it fits and 12 pixels in when not", () => {
    expect(frameCamera({ x: 0, y: 0, w: 100, h: 1000 }, 1, DEFAULT_CAMERA, 400, 300)).toEqual({ x: 150, y: 12, z: 1 });
  });

  it("paper patterns vanish when their step is under 6 pixels", () => {
    expect(paperBackground("lines", { x: 0, y: 0, z: 0.2 }).backgroundImage).toBe("none");
    expect(paperBackground("lines", { x: 0, y: 0, z: 0.22 }).backgroundImage).not.toBe("none");
    expect(paperBackground("dots", { x: 0, y: 0, z: 0.27 }).backgroundImage).toBe("none");
    expect(paperBackground("dots", { x: 0, y: 0, z: 0.28 }).backgroundImage).not.toBe("none");
  });
});
