// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import type { CanvasObject, GroupObject } from "../model";
import { cleanPastedHtml } from "./cleanHtml";
import { copyObjects, isMarker, MARKER, pasteObjects } from "./clipboard";
import { deleteObjects, joinImages, restack, toggleFold } from "./operations";

const img = (id: string, x: number, y: number, extra: Record<string, unknown> = {}): CanvasObject =>
  ({ id, type: "image", x, y, z: 1, media: "media/a.png", width: 40, height: 20, ...extra }) as CanvasObject;
let n = 0;
const ids = (p: string) => `${p}_${++n}`;

describe("object clipboard", () => {
  it("the marker reads in its loose forms", () => {
    expect(isMarker(MARKER)).toBe(true);
    expect(isMarker("  Tessarine-Object \u200b")).toBe(true);
    expect(isMarker("tessarine")).toBe(false);
  });

  it("pastes at +24 without a press outside, then at the press stepping by 24", () => {
    const objs = [img("i_1", 100, 100, { z: 5 })];
    const clip = copyObjects(objs, ["i_1"], { "media/a.png": { mime: "image/png", size: 9 } });
    expect(clip.media).toEqual({ "media/a.png": { mime: "image/png", size: 9 } });
    const first = pasteObjects(objs, clip, { point: [110, 110], n: 0 }, undefined, ids);
    expect(first.added[0]).toMatchObject({ x: 124, y: 124, z: 6 });
    expect(first.selection).toEqual([first.added[0].id]);
    const second = pasteObjects(objs, clip, { point: [400, 300], n: 1 }, undefined, ids);
    expect(second.added[0]).toMatchObject({ x: 424, y: 324 });
  });

  it("a pasted fold keeps its members under new ids and moves its marker", () => {
    const fold = {
      id: "g_1",
      type: "group",
      x: 0,
      y: 0,
      z: 1,
      width: 300,
      children: ["i_1"],
      marker_x: 3,
    } as CanvasObject;
    const objs = [fold, img("i_1", 20, 20)];
    const plan = pasteObjects(objs, copyObjects(objs, ["g_1"]), null, undefined, ids);
    const newFold = plan.added.find((o) => o.type === "group") as GroupObject;
    const newImg = plan.added.find((o) => o.type === "image")!;
    expect(newFold.children).toEqual([newImg.id]);
    expect(newFold).toMatchObject({ marker_x: 27, marker_y: 24 });
    expect(plan.selection).toEqual([newFold.id]);
  });
});

describe("list operations", () => {
  it("send to back keeps the set of z values", () => {
    const objs = [img("a", 0, 0, { z: 2 }), img("b", 0, 0, { z: 5 }), img("c", 0, 0, { z: 9 })];
    const out = restack(objs, ["c"], false);
    expect(out.map((o) => [o.id, o.z])).toEqual([
      ["c", 2],
      ["a", 5],
      ["b", 9],
    ]);
  });

  it("delete keeps locked objects unless forced and takes fold members along", () => {
    const objs = [
      img("a", 0, 0, { locked: true }),
      { id: "g", type: "group", x: 0, y: 0, z: 0, width: 100, children: ["b"] } as CanvasObject,
      img("b", 0, 0),
    ];
    expect(deleteObjects(objs, ["a"], false)).toBeNull();
    expect(deleteObjects(objs, ["a", "g"], false)!.map((o) => o.id)).toEqual(["a"]);
  });

  it("collapsing a fold puts its mark 6 left and 22 above the frame", () => {
    const objs = [{ id: "g", type: "group", x: 50, y: 60, z: 0, width: 100, children: [] } as CanvasObject];
    expect(toggleFold(objs, "g")[0]).toMatchObject({ collapsed: true, marker_x: 44, marker_y: 38 });
  });

  it("joining images lays them out as one column 14 apart", () => {
    const objs = [img("a", 0, 100), img("b", 300, 0, { width: 80, height: 80 })];
    const out = joinImages(objs, ["a", "b"], "j_x")!.objects;
    expect(out.map((o) => [o.x, o.y, (o as { width: number }).width, (o as { height: number }).height])).toEqual([
      [300, 94, 80, 40],
      [300, 0, 80, 80],
    ]);
  });
});

describe("pasted HTML", () => {
  it("keeps web and mail links and inline pictures only", () => {
    const out = cleanPastedHtml(
      '<p><a href="java\tscript:alert(1)">x</a><a href=" https://ok.example/">y</a><img src="https://far.example/p.png"><img src="data:image/png;base64,AA"><script>bad()</script><span onclick="x()" style="color: red; position: fixed">z</span></p>',
    );
    expect(out).not.toContain("script");
    expect(out).not.toContain("java");
    expect(out).toContain('href=" https://ok.example/"');
    expect(out).not.toContain("far.example");
    expect(out).toContain('src="data:image/png;base64,AA"');
    expect(out).not.toContain("onclick");
    expect(out).toContain('style="color: red"');
  });

  it("pasting our own clip keeps its classes and background", () => {
    const out = cleanPastedHtml(
      '<div data-tn-clip="1"><div class="p" data-indent="1" style="background-color: yellow">t</div></div>',
    );
    expect(out).toBe('<div class="p" data-indent="1" style="background-color: yellow">t</div>');
  });
});
