// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from "vitest";
import * as bridge from "./testing/fakeBridge";

vi.mock("../app/bridge", async () => await import("./testing/fakeBridge"));

import { clampPaneWidth } from "../app/root/panes";
import { clampBounds, readBounds, toggledWidth } from "./askPaneLogic";
import { registerCanvasView } from "./canvasViews";
import { captureArea } from "./capture/areaCapture";
import { captureMatches, cutTiles, density, planTiles } from "./capture/tiling";
import {
  clampSize,
  defaultSpot,
  forgetSize,
  pinnedRect,
  placeBesideAnchor,
  pinRelation,
  readTextZoom,
  storedSize,
  storeSize,
  zoomByWheel,
} from "./placement";

const win = { width: 1600, height: 1000, askWidth: 0 };

beforeEach(() => {
  localStorage.clear();
  bridge.resetBridge();
});

describe("card placement", () => {
  it("keeps a card at least 360 × 200", () => {
    expect(clampSize({ x: 100, y: 100, w: 300, h: 150 }, win)).toEqual({ x: 100, y: 100, w: 360, h: 200 });
  });

  it("stands anchor-less cards 28 pixels apart, further left and lower", () => {
    const spots = [0, 1, 2].map((i) => defaultSpot(i, win));
    expect(spots).toEqual([
      { x: 1184, y: 92 },
      { x: 1156, y: 120 },
      { x: 1128, y: 148 },
    ]);
    expect(defaultSpot(40, { width: 800, height: 600, askWidth: 0 })).toEqual({ x: 8, y: 440 });
  });

  it("places a card beside its anchor and always inside the window", () => {
    const card = { w: 400, h: 300 };
    const cases: {
      anchor: { x: number; y: number; w: number; h: number };
      askWidth: number;
      at: { x: number; y: number };
    }[] = [
      // Room on the right: right of the anchor, 14 pixels off.
      { anchor: { x: 100, y: 200, w: 300, h: 100 }, askWidth: 0, at: { x: 414, y: 200 } },
      // Near the right edge: left of the anchor instead.
      { anchor: { x: 1000, y: 200, w: 240, h: 100 }, askWidth: 0, at: { x: 586, y: 200 } },
      // The docked Ask pane counts as the edge.
      { anchor: { x: 800, y: 200, w: 200, h: 100 }, askWidth: 461, at: { x: 386, y: 200 } },
      // No room either side: against the right edge; a low anchor keeps the card in the window's height.
      { anchor: { x: 200, y: 950, w: 1300, h: 40 }, askWidth: 0, at: { x: 1196, y: 692 } },
    ];
    for (const c of cases) {
      const at = placeBesideAnchor(c.anchor, card, { ...win, askWidth: c.askWidth });
      expect(at).toEqual(c.at);
      expect(at.x).toBeGreaterThanOrEqual(4);
      expect(at.x + card.w).toBeLessThanOrEqual(win.width - c.askWidth - 4);
    }
  });

  it("keeps a sound stored size only, and forgets it on request", () => {
    storeSize(300, 500);
    expect(storedSize()).toBeNull();
    storeSize(500, 300);
    expect(storedSize()).toEqual({ w: 500, h: 300 });
    forgetSize();
    expect(localStorage.getItem("tn.quick.size")).toBeNull();
  });

  it("keeps text zoom within 0.75–2, cut to two decimals", () => {
    expect(zoomByWheel(1, -1000, true)).toBe(2);
    expect(localStorage.getItem("tessarine.quickTextSize")).toBe("2");
    expect(zoomByWheel(1, 1000, false)).toBe(0.75);
    expect(zoomByWheel(1, -100, false)).toBe(1.12);
    localStorage.setItem("tessarine.quickTextSize", "7");
    expect(readTextZoom()).toBe(1);
  });

  it("follows its area when pinned, scaled by the zoom", () => {
    const area = { x: 100, y: 100, w: 200, h: 100 };
    const pin = pinRelation({ x: 314, y: 100, w: 400, h: 300 }, false, area, 1);
    expect(pin.rel).toEqual({ side: "right", gap: 14, oy: 0, w: 400, h: null });
    const zoomed = pinnedRect(pin.rel, pin.zBase, { x: 50, y: 60, w: 400, h: 200 }, 2);
    expect(zoomed).toEqual({ x: 478, y: 60, w: 400, h: null, scale: 2 });
    const left = pinRelation({ x: 0, y: 100, w: 80, h: 300 }, true, area, 1);
    expect(pinnedRect(left.rel, left.zBase, area, 1)).toMatchObject({ x: 100 - 20 - 360, h: 300 });
  });
});

describe("pane widths and floating bounds", () => {
  it("holds every pane at 340 in an 800-pixel window", () => {
    for (const w of [200, 460, 900]) expect(clampPaneWidth(w, 800)).toBe(340);
    expect(toggledWidth(340, 800, (w) => clampPaneWidth(w, 800))).toBe(340);
    expect(toggledWidth(460, 1600, (w) => clampPaneWidth(w, 1600))).toBe(800);
    expect(toggledWidth(800, 1600, (w) => clampPaneWidth(w, 1600))).toBe(460);
  });

  it("shrinks bounds wider than the window to the window less 16 at left 8", () => {
    expect(clampBounds({ left: 300, top: 20, width: 2000, height: 500 }, 1200, 900)).toEqual({
      left: 8,
      top: 20,
      width: 1184,
      height: 500,
    });
    expect(readBounds({ left: 1 }, 1200, 900)).toEqual({ left: 680, top: 56, width: 440, height: 640 });
    expect(clampBounds({ left: 1000, top: 0, width: 440, height: 300 }, 1200, 900).left).toBe(752);
  });
});

describe("tiling", () => {
  it.each([
    // area, zoom, dpr, dpi, clip, canFrame → tiles, zoom, scale
    [{ x: 0, y: 0, w: 400, h: 300 }, 1, 1, 96, 1000, false, 1, 1, 4],
    [{ x: 0, y: 0, w: 400, h: 3000 }, 1, 1, 300, 800, true, 8, 1.919140625, 1.628],
    [{ x: 0, y: 0, w: 4000, h: 4000 }, 0.2, 2, 300, 800, false, 9, 0.2, 6.8],
  ])("area %j at zoom %d", (area, zoom, dpr, dpi, clip, canFrame, tiles, u, d) => {
    const plan = planTiles({ area, zoom, devicePixelRatio: dpr, dpi, clipW: clip, clipH: clip, canFrame })!;
    expect(plan.tiles.length).toBeLessThanOrEqual(12);
    expect([plan.tiles.length, plan.zoom, +plan.scale.toFixed(3)]).toEqual([tiles, u, d]);
  });

  it("takes density and tile sizes as given", () => {
    expect(density({ x: 0, y: 0, w: 100, h: 50 }, 1, 96)).toBe(12);
    expect(density({ x: 0, y: 0, w: 1600, h: 50 }, 2, 96)).toBe(2);
    expect(cutTiles({ x: 0, y: 0, w: 100, h: 100 }, 1, 1, 10, 10)).toHaveLength(25);
    expect(
      planTiles({
        area: { x: 0, y: 0, w: 1, h: 5 },
        zoom: 1,
        devicePixelRatio: 1,
        dpi: 96,
        clipW: 9,
        clipH: 9,
        canFrame: false,
      }),
    ).toBeNull();
  });

  it("checks a picture's aspect and density", () => {
    expect(captureMatches(800, 600, 400, 300, 2)).toBe(true);
    expect(captureMatches(800, 300, 400, 300, 2)).toBe(false);
    expect(captureMatches(400, 300, 400, 300, 2)).toBe(false);
  });
});

// A PNG header of the given size (the capture only reads the header).
function png(w: number, h: number): string {
  const bytes = new Uint8Array(33);
  bytes.set([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 0x49, 0x48, 0x44, 0x52]);
  new DataView(bytes.buffer).setUint32(16, w);
  new DataView(bytes.buffer).setUint32(20, h);
  return btoa(String.fromCharCode(...bytes));
}

describe("capturing an area from the screen", () => {
  it("retakes a tile whose picture has the wrong aspect from the screen", async () => {
    vi.stubGlobal("requestAnimationFrame", (fn: FrameRequestCallback) => setTimeout(() => fn(0), 0));
    const wrap = document.createElement("div");
    wrap.getBoundingClientRect = () => ({
      left: 0,
      top: 0,
      right: 1000,
      bottom: 800,
      width: 1000,
      height: 800,
      x: 0,
      y: 0,
      toJSON: () => 0,
    });
    document.body.append(wrap);
    const stop = registerCanvasView({
      key: "/n/a.note",
      wrap,
      cam: () => ({ x: 0, y: 0, z: 1 }),
      content: () => ({ objects: [] }),
      selection: () => null,
      movable: () => false,
      frame: () => null,
    });
    Object.defineProperty(window, "innerWidth", { value: 1000, configurable: true });
    Object.defineProperty(window, "innerHeight", { value: 800, configurable: true });
    bridge.answer("capture_view_region", () => png(400, 400));
    bridge.answer("capture_screen_region", () => png(200, 100));
    bridge.answer("stage_analyze_png", () => "/cache/chat/analyze-1.png");
    const shot = await captureArea({ key: "/n/a.note", x: 10, y: 20, w: 200, h: 100 }, 96);
    stop();
    expect(bridge.callsOf("capture_view_region")).toEqual([{ x: 10, y: 20, width: 200, height: 100, scale: 8 }]);
    expect(bridge.callsOf("capture_screen_region")).toEqual([{ x: 10, y: 20, width: 200, height: 100 }]);
    expect(shot?.filePaths).toEqual(["/cache/chat/analyze-1.png"]);
    expect(shot?.map.shots[0]).toMatchObject({ x: 10, y: 20, w: 200, h: 100, px_w: 200, px_h: 100, overview: false });
    expect(document.body.classList.contains("capturing")).toBe(false);
  });
});
