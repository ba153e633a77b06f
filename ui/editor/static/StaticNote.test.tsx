// @vitest-environment jsdom
import { renderToStaticMarkup } from "react-dom/server";
import { describe, expect, it } from "vitest";
import type { CanvasObject } from "../model";
import { StaticNote } from "./StaticNote";

const stroke = (id: string, x: number, y: number, z: number, extra: object = {}): CanvasObject => ({
  id,
  type: "drawing",
  x,
  y,
  z,
  item: {
    kind: "stroke",
    points: [
      [0, 0],
      [40, 10],
    ],
    width: 2,
    color: "#cc2200",
    ...extra,
  },
});

const text = (id: string, z: number): CanvasObject => ({
  id,
  type: "text",
  x: 0,
  y: 0,
  z,
  width: 200,
  blocks: [{ kind: "p", runs: [{ text: id }] }],
});

function draw(objects: CanvasObject[], only?: string[]): HTMLElement {
  const host = document.createElement("div");
  const note = { doc: { canvas: { objects } }, media: {} };
  const filter = only ? { ids: new Set(only), slots: [] } : null;
  host.innerHTML = renderToStaticMarkup(<StaticNote note={note as never} only={filter} />);
  return host.firstElementChild as HTMLElement;
}

/** Each drawn element of the note in paint order: an ink picture by the ids it holds, else the object's id. */
function paintOrder(root: HTMLElement): string[] {
  return [...root.children].map((el) =>
    el.classList.contains("ink-run")
      ? `ink(${[...el.querySelectorAll("g[data-oid]")].map((g) => g.getAttribute("data-oid")).join(",")})`
      : (el.getAttribute("data-oid") ?? el.className),
  );
}

describe("the static note's ink", () => {
  it("draws neighbouring ink as one picture in drawing order, broken by whatever lies between", () => {
    const cases: [CanvasObject[], string[]][] = [
      [[stroke("a", 0, 0, 1), stroke("b", 50, 50, 1), stroke("c", 10, 90, 2)], ["ink(a,b,c)"]],
      [
        [stroke("a", 0, 0, 1), text("t", 2), stroke("b", 50, 50, 3)],
        ["ink(a)", "t", "ink(b)"],
      ],
      // A text drawn above both strokes by its z comes after them.
      [
        [stroke("a", 0, 0, 1), text("t", 5), stroke("b", 50, 50, 3)],
        ["ink(a,b)", "t"],
      ],
      // Highlighter ink blends with what lies under it and keeps its own box.
      [
        [stroke("a", 0, 0, 1), stroke("h", 5, 5, 2, { highlighter: true }), stroke("b", 0, 0, 3)],
        ["ink(a)", "h", "ink(b)"],
      ],
    ];
    for (const [objects, expected] of cases) expect(paintOrder(draw(objects))).toEqual(expected);
  });

  it("places each object of a picture where its own box would stand, above what comes before it", () => {
    const root = draw([text("t", 0), stroke("a", 100, 40, 1), stroke("b", 300, 240, 4)]);
    const run = root.querySelector("svg.ink-run") as SVGElement;
    const style = run.getAttribute("style") ?? "";
    // The picture spans both strokes' extents with room for their width.
    const left = Number(/left:\s*(-?[\d.]+)px/.exec(style)?.[1]);
    const top = Number(/top:\s*(-?[\d.]+)px/.exec(style)?.[1]);
    expect(left).toBeLessThanOrEqual(100);
    expect(top).toBeLessThanOrEqual(40);
    expect(Number(run.getAttribute("width"))).toBeGreaterThanOrEqual(300 + 40 - left);
    expect(Number(run.getAttribute("height"))).toBeGreaterThanOrEqual(240 + 10 - top);
    expect(style).toMatch(/z-index:\s*3/);
    const moves = [...run.querySelectorAll("g[data-oid]")].map((g) => g.getAttribute("transform"));
    expect(moves).toEqual([`translate(${100 - left} ${40 - top})`, `translate(${300 - left} ${240 - top})`]);
    // No hit areas: the picture is for looking at only.
    expect(run.querySelectorAll('path[stroke="transparent"]').length).toBe(0);
  });

  it("leaves out ink that the page's filter does not list", () => {
    expect(paintOrder(draw([stroke("a", 0, 0, 1), stroke("b", 0, 0, 1), stroke("c", 0, 0, 1)], ["a", "c"]))).toEqual([
      "ink(a,c)",
    ]);
  });
});
