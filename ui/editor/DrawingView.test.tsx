// @vitest-environment jsdom
import { renderToStaticMarkup } from "react-dom/server";
import { describe, expect, it } from "vitest";
import { DrawingView } from "./DrawingView";
import type { ArrowItem, DrawingObject } from "./model";

function arrowObject(item: Partial<ArrowItem> = {}): DrawingObject {
  return {
    id: "d_a",
    type: "drawing",
    x: 100,
    y: 50,
    z: 1,
    item: {
      kind: "arrow",
      tail: [0, 40],
      head: [120, 0],
      c1: [40, 60],
      c2: [80, -20],
      width: 2,
      color: "#000",
      ...item,
    },
  };
}

function draw(obj: DrawingObject, selected: boolean, handles: boolean): HTMLElement {
  const host = document.createElement("div");
  host.innerHTML = renderToStaticMarkup(
    <DrawingView obj={obj} selected={selected} handles={handles} onPress={() => {}} />,
  );
  return host.firstElementChild as HTMLElement;
}

describe("drawing element", () => {
  it("shows an arrow's guide lines and a handle and hit box on each of its four points", () => {
    const el = draw(arrowObject(), true, true);
    expect(el.className).toBe("draw-obj selected adjusting");
    const lines = [...el.querySelectorAll("line.ctrl-line")].map((l) =>
      ["x1", "y1", "x2", "y2"].map((k) => Number(l.getAttribute(k))),
    );
    expect(lines).toEqual([
      [0, 40, 40, 60],
      [120, 0, 80, -20],
    ]);
    const handles = [...el.querySelectorAll("g.ctrl-handle")];
    expect(handles.map((g) => g.getAttribute("data-handle"))).toEqual(["tail", "head", "c1", "c2"]);
    const head = handles[1].querySelectorAll("circle");
    expect([...head].map((c) => [c.getAttribute("r"), c.getAttribute("cx"), c.getAttribute("cy")])).toEqual([
      ["12", "120", "0"],
      ["3.5", "120", "0"],
    ]);
    expect(head[1].getAttribute("class")).toBe("ctrl-pt");
    // Hit boxes sit in the outer box, whose origin is 18 before the extent's corner.
    const minX = Number.parseFloat(el.style.left) - 100 + 18,
      minY = Number.parseFloat(el.style.top) - 50 + 18;
    const hits = [...el.querySelectorAll<HTMLElement>("div.shape-hit")].map((d) => [
      d.dataset.handle,
      Number.parseFloat(d.style.left) + 9 - 18 + minX,
      Number.parseFloat(d.style.top) + 9 - 18 + minY,
      d.style.width,
    ]);
    expect(hits).toEqual([
      ["tail", 0, 40, "18px"],
      ["head", 120, 0, "18px"],
      ["c1", 40, 60, "18px"],
      ["c2", 80, -20, "18px"],
    ]);
  });

  it("draws no handles unless they are shown, and none on an arrow with a drawn shaft", () => {
    const shaft = arrowObject({
      shaft: [
        [0, 40],
        [60, 10],
        [120, 0],
      ],
    });
    for (const el of [draw(arrowObject(), true, false), draw(arrowObject(), false, false), draw(shaft, true, true)]) {
      expect(el.querySelectorAll(".ctrl-handle, .ctrl-line, .shape-hit").length).toBe(0);
      expect(el.classList.contains("adjusting")).toBe(false);
    }
  });
});
