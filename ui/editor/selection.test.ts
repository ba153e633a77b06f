import { describe, expect, it } from "vitest";
import type { CanvasObject } from "./model";
import {
  applyLasso,
  hitAt,
  lassoSelection,
  marqueeHits,
  movedIds,
  moveObjects,
  pressSelection,
  startPositions,
} from "./selection";

const img = (id: string, x: number, y: number, extra: Partial<CanvasObject> = {}): CanvasObject =>
  ({ id, type: "image", x, y, z: 1, media: "m", width: 40, height: 40, ...extra }) as CanvasObject;
const fold = (id: string, children: string[], extra: Partial<CanvasObject> = {}): CanvasObject =>
  ({ id, type: "group", x: 0, y: 0, z: 0, width: 300, min_height: 200, children, ...extra }) as CanvasObject;

describe("selection", () => {
  it("a marquee over a locked object takes it only with Shift; a lasso around it takes it", () => {
    const objs = [img("i_l", 500, 500, { locked: true })];
    expect(marqueeHits(objs, [490, 490], [560, 560], false)).toEqual([]);
    expect(marqueeHits(objs, [490, 490], [560, 560], true)).toEqual(["i_l"]);
    expect(
      lassoSelection(objs, [
        [480, 480],
        [580, 480],
        [580, 580],
        [480, 580],
      ]),
    ).toEqual(["i_l"]);
  });

  it("a marquee over a fold's empty area takes the fold, over a child takes the child", () => {
    const objs = [fold("g_1", ["i_1"]), img("i_1", 20, 20)];
    expect(marqueeHits(objs, [-50, 150], [400, 180], false)).toEqual(["g_1"]);
    expect(marqueeHits(objs, [-50, 10], [30, 30], false)).toEqual(["i_1"]);
  });

  it("members of a collapsed fold are never hit", () => {
    const objs = [fold("g_1", ["i_1"], { collapsed: true, x: 900, y: 900 }), img("i_1", 20, 20)];
    expect(marqueeHits(objs, [0, 0], [100, 100], false)).toEqual([]);
    expect(hitAt(objs, [30, 30])).toBeNull();
  });

  it("the topmost object wins a click, a later one a tie", () => {
    const objs = [img("i_a", 0, 0), img("i_b", 10, 10)];
    expect(hitAt(objs, [20, 20])!.id).toBe("i_b");
  });

  it("ctrl-click on a joined image drops the whole join", () => {
    const objs = [img("i_1", 0, 0, { join: "j_1" }), img("i_2", 0, 60, { join: "j_1" }), img("i_3", 100, 0)];
    expect(pressSelection(objs, ["i_1", "i_2", "i_3"], "i_2", true)).toEqual({ selection: ["i_3"], move: false });
    expect(pressSelection(objs, [], "i_1", false).selection).toEqual(["i_1", "i_2"]);
  });

  it("moving a fold moves its children but a locked child stays unless Shift", () => {
    const objs = [
      fold("g_1", ["i_1", "i_2"], { marker_x: 5 }),
      img("i_1", 20, 20),
      img("i_2", 80, 20, { locked: true }),
    ];
    const ids = movedIds(objs, ["g_1"], false);
    expect(ids).toEqual(["g_1", "i_1"]);
    const moved = moveObjects(objs, startPositions(objs, ids), 10, 5);
    expect(moved.map((o) => [o.x, o.y])).toEqual([
      [10, 5],
      [30, 25],
      [80, 20],
    ]);
    expect(moved[0]).toMatchObject({ marker_x: 15, marker_y: 5 });
    expect(movedIds(objs, ["g_1"], true)).toHaveLength(3);
  });

  it("an additive lasso toggles when all hits are selected", () => {
    expect(applyLasso(["a", "b"], ["a"], true)).toEqual(["b"]);
    expect(applyLasso(["a"], ["b"], true)).toEqual(["a", "b"]);
    expect(applyLasso(["a"], [], false)).toEqual(["a"]);
  });
});
