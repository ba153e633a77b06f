import { describe, expect, it } from "vitest";
import type { CanvasObject, DrawingObject, FileObject, TextObject } from "./model";
import { DRAG_LABELS, dragStep, handleDrag } from "./objectDrag";
import { groupBar, lockedAt } from "./selection";

const base = { pointerId: 1, start: [100, 100] as [number, number], begun: true };

describe("object drags", () => {
  it("resizes a text window from its west edge keeping the right side, and drops fit_width", () => {
    const t: TextObject = { id: "t_1", type: "text", x: 50, y: 50, z: 1, width: 200, blocks: [], fit_width: true };
    const d = handleDrag(t, "w", base, 80)!;
    const [out] = dragStep(d, [t], [130, 100], false) as TextObject[];
    expect([out.x, out.width, out.fit_width]).toEqual([80, 170, undefined]);
    const [narrow] = dragStep(d, [t], [400, 100], false) as TextObject[];
    expect([narrow.x + narrow.width, narrow.width]).toEqual([250, 60]);
    const [foot] = dragStep(handleDrag(t, "s", base, 80)!, [t], [100, 90], false) as TextObject[];
    expect([foot.min_height, foot.fit_width]).toEqual([70, true]);
  });

  it("resizes an expanded audio chip from its corner; other chips have no resize", () => {
    const a: FileObject = {
      id: "f_1",
      type: "file",
      x: 0,
      y: 0,
      z: 1,
      media: "media/k.mp3",
      name: "talk.mp3",
      width: 200,
      height: 60,
    };
    const d = handleDrag(a, "se", base)!;
    const [wider] = dragStep(d, [a], [200, 300], false) as FileObject[];
    // 100 px wider; the height follows the pointer but never passes half the width.
    expect([wider.width, wider.height]).toEqual([300, 150]);
    const [narrow] = dragStep(d, [a], [-500, 100], false) as FileObject[];
    expect(narrow.width).toBe(100);
    expect(handleDrag({ ...a, collapsed: true }, "se", base)).toBeNull();
    expect(handleDrag({ ...a, name: "notes.pdf" }, "se", base)).toBeNull();
  });

  it("moves the dragged point of an arrow to the pointer, relative to the object, and no other", () => {
    const item = { kind: "arrow", tail: [0, 0], head: [90, 0], c1: [30, 0], c2: [60, 0], width: 2, color: "#000" };
    const a = { id: "d_1", type: "drawing", x: 10, y: 20, z: 1, item } as DrawingObject;
    for (const [name, world, want] of [
      ["tail", [-15, 5], [-25, -15]],
      ["head", [200, 120], [190, 100]],
      ["c1", [40, 20], [30, 0]],
      ["c2", [80, 70], [70, 50]],
    ] as const) {
      const d = handleDrag(a, name, base)!;
      const [out] = dragStep(d, [a], [world[0], world[1]], false) as DrawingObject[];
      expect([DRAG_LABELS[d.kind], [out.x, out.y], out.item]).toEqual(["curve", [10, 20], { ...item, [name]: want }]);
    }
    // A pointer position that is no number leaves the point where it was.
    const [kept] = dragStep(handleDrag(a, "head", base)!, [a], [NaN, 40], false) as DrawingObject[];
    expect(kept.item.kind === "arrow" && kept.item.head).toEqual([90, 20]);
    expect(handleDrag(a, null, base)).toBeNull();
    expect(handleDrag(a, "se", base)).toBeNull();
  });

  it("the group bar and the lock badge's object", () => {
    expect(groupBar({ x: 0, y: 100, w: 600, h: 50 })).toEqual({ x: 220, y: 82, w: 160, h: 12 });
    expect(groupBar({ x: 0, y: 0, w: 10, h: 10 }).w).toBe(48);
    const objs = [
      { id: "i_a", type: "image", x: 0, y: 0, z: 5, width: 100, height: 100, media: "m", locked: true },
      { id: "i_b", type: "image", x: 50, y: 50, z: 9, width: 100, height: 100, media: "m", locked: true },
      { id: "i_c", type: "image", x: 0, y: 0, z: 20, width: 100, height: 100, media: "m" },
    ] as CanvasObject[];
    expect(lockedAt(objs, [60, 60])).toBe("i_b");
    expect(lockedAt(objs, [10, 10])).toBe("i_a");
    expect(lockedAt(objs, [400, 400])).toBeNull();
  });
});

describe("file chip menu", () => {
  it("offers Open and Save as… first for a single file, only with the media calls", async () => {
    const { menuItems } = await import("./contextMenu");
    const file = {
      id: "f_1",
      type: "file",
      x: 0,
      y: 0,
      z: 1,
      media: "media/a.zip",
      name: "a.zip",
      width: 200,
      height: 52,
    } as CanvasObject;
    const noop = () => {};
    const acts = {
      cut: noop,
      copy: noop,
      paste: noop,
      front: noop,
      back: noop,
      lock: noop,
      joinImages: noop,
      separateImages: noop,
      remove: noop,
      unlockAll: noop,
    };
    const labels = (items: ReturnType<typeof menuItems>) => items.map((i) => (i === "sep" ? "-" : i.label));
    expect(
      labels(menuItems([file], ["f_1"], false, { ...acts, openFile: noop, saveFileAs: noop })).slice(0, 4),
    ).toEqual(["Open", "Save as…", "-", "Cut"]);
    expect(labels(menuItems([file], ["f_1"], false, acts))[0]).toBe("Cut");
  });
});

describe("drawing scale handle", () => {
  it("scales the selected drawings about the box's top-left, both axes alike without Shift", async () => {
    const { scaleBox } = await import("./objectDrag");
    const s: DrawingObject = {
      id: "d_s",
      type: "drawing",
      x: 10,
      y: 10,
      z: 1,
      item: { kind: "shape", shape: "rect", w: 100, h: 50, width: 2, color: "#000" },
    };
    const box = scaleBox([{ x: 10, y: 10, w: 100, h: 50 }])!;
    const d = {
      kind: "resize-draw" as const,
      pointerId: 1,
      start: [110, 60] as [number, number],
      begun: true,
      box,
      drawings: [s],
    };
    const [out] = dragStep(d, [s], [210, 70], false) as DrawingObject[];
    expect(out.item.kind === "shape" && [out.x, out.y, out.item.w, out.item.h]).toEqual([10, 10, 200, 100]);
    const [free] = dragStep(d, [s], [210, 70], false, true) as DrawingObject[];
    expect(free.item.kind === "shape" && [free.item.w, free.item.h]).toEqual([200, 60]);
    expect(scaleBox([])).toBeNull();
  });
});
