// @vitest-environment jsdom
import { act } from "react";
import { createRoot } from "react-dom/client";
import { afterEach, describe, expect, it } from "vitest";
import { CanvasEditor } from "./CanvasEditor";
import type { EditorHandle } from "./editorTypes";
import { objectsOf, type CanvasObject, type NotePayload, type Update } from "./model";
import { DEFAULT_EDITOR_SETTINGS } from "./settings";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

function note(objects: CanvasObject[]): NotePayload {
  return {
    path: "/n/a.note",
    title: "a",
    display_title: "a",
    empty_named: false,
    created: "",
    modified: "",
    doc: { format: "tessarine-note", version: 1, meta: {}, canvas: { objects: objects as never } },
    media: {},
  };
}

let container: HTMLDivElement | null = null;
afterEach(() => container?.remove());

function mount(objects: CanvasObject[], tool = "select") {
  container = document.createElement("div");
  document.body.appendChild(container);
  let current = note(objects);
  const labels: string[] = [];
  const view = { current: null as EditorHandle | null };
  const root = createRoot(container);
  const render = () =>
    root.render(
      <CanvasEditor
        note={current}
        tool={tool}
        viewRef={view}
        snapshot={(l) => labels.push(l)}
        readSettings={async () => DEFAULT_EDITOR_SETTINGS}
        onUpdate={(fn: Update) => {
          current = fn(current);
          render();
        }}
      />,
    );
  act(render);
  return { container, labels, view, objects: () => objectsOf(current) };
}

function pointer(el: Element, type: string, x: number, y: number, extra: Record<string, unknown> = {}) {
  const ev = new MouseEvent(type, {
    bubbles: true,
    cancelable: true,
    clientX: x,
    clientY: y,
    button: 0,
    buttons: type === "pointerup" ? 0 : 1,
  });
  Object.assign(ev, { pointerId: 1, pointerType: "mouse", pressure: 0.5, ...extra });
  act(() => {
    el.dispatchEvent(ev);
  });
}

describe("CanvasEditor", () => {
  it("an empty note shows 100% and neither minimap nor fit button", () => {
    const { container } = mount([]);
    expect(container.querySelector(".zoom-chip")!.textContent).toBe("100%");
    expect(container.querySelector(".canvas-minimap")).toBeNull();
    expect(container.querySelector(".zoom-fit")).toBeNull();
    expect((container.querySelector(".canvas-world") as HTMLElement).style.transform).toBe(
      "translate(60px, 40px) scale(1)",
    );
  });

  it("a click on empty canvas adds a text window without an undo step", () => {
    const m = mount([]);
    const wrap = m.container.querySelector(".canvas-wrap")!;
    pointer(wrap, "pointerdown", 200, 100);
    pointer(wrap, "pointerup", 200, 100);
    expect(m.container.querySelector('.text-window[data-oid^="t_"]')).not.toBeNull();
    expect(m.labels).toEqual([]);
    expect(m.objects()[0]).toMatchObject({ type: "text", x: 140, y: 46, width: 120, fit_width: true });
  });

  it("a pen-tool drag adds a stroke with one checkpoint", () => {
    const m = mount([], "pen");
    const wrap = m.container.querySelector(".canvas-wrap")!;
    pointer(wrap, "pointerdown", 100, 100);
    for (let i = 1; i <= 10; i++) pointer(wrap, "pointermove", 100 + i * 5, 100 + i * 2);
    pointer(wrap, "pointerup", 150, 120);
    expect(m.labels).toEqual(["stroke"]);
    expect(m.container.querySelectorAll(".draw-obj")).toHaveLength(1);
    expect(m.objects()[0]).toMatchObject({ type: "drawing", item: { kind: "stroke" } });
  });

  it("the handle maps client points to world points", () => {
    const m = mount([]);
    expect(m.view.current!.point(160, 140)).toEqual({ x: 100, y: 100 });
  });
});
