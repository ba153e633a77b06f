// @vitest-environment jsdom
import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { render } from "../../app/testing/render";
import { DEFAULT_DRAW_PREFS } from "../../editor/tools/drawPrefs";
import type { Settings } from "../../app/api";
import { useToolWheel } from "./ToolWheel";
import type { RibbonState } from "./useRibbonState";
import type { Tool } from "./tabs";

function fakeState(tool: Tool = "pen") {
  const calls: string[] = [];
  const state = {
    tabs: new Set(["Edit"]),
    clickTab: () => {},
    tool,
    prefs: { ...DEFAULT_DRAW_PREFS },
    setPrefs: () => {},
    chooseTool: (t: Tool) => calls.push(`tool:${t}`),
    stepWidth: (d: number) => calls.push(`width:${d}`),
    lastDrawn: null,
    justDrawn: null,
    editorProps: {} as never,
  } as unknown as RibbonState;
  return { state, calls };
}

let chord: ((c: { x: number; y: number }) => void) | null = null;
function Host({ state, press }: { state: RibbonState; press(x: number, y: number): void }) {
  const w = useToolWheel({
    state,
    note: null,
    readOnly: false,
    selection: [],
    update: () => {},
    snapshot: () => {},
    settings: { theme: "mix" } as Settings,
    view: () => ({
      press,
      center: () => ({ x: 0, y: 0 }),
      point: () => ({ x: 0, y: 0 }),
      reveal: () => {},
      focus: () => {},
    }),
  });
  chord = w.onToolChord;
  return <>{w.element}</>;
}

const clock = vi.spyOn(performance, "now");
afterEach(() => {
  document.body.innerHTML = "";
  clock.mockReset();
});

function openAt(ms: number, tool: Tool = "pen") {
  const { state, calls } = fakeState(tool);
  const press = vi.fn();
  const r = render(<Host state={state} press={press} />);
  clock.mockReturnValue(ms);
  act(() => chord!({ x: 400, y: 300 }));
  return { r, calls, press };
}

const fire = (target: EventTarget, type: string, init: MouseEventInit = {}) =>
  act(() => void target.dispatchEvent(new MouseEvent(type, { bubbles: true, cancelable: true, ...init })));

describe("the tool wheel", () => {
  it("shows the eight buttons and a tool button picks that tool", () => {
    const { calls } = openAt(1000);
    const labels = [...document.querySelectorAll(".tool-wheel .wheel-btn")].map((b) => b.textContent);
    expect(labels).toEqual(["Select", "Draw", "Delete", "Increase size", "Arrow", "Decrease size", "Line", "Lasso"]);
    fire(document.querySelector('.wheel-btn[title="Arrow"]')!, "click");
    expect(calls).toEqual(["tool:arrow"]);
    expect(document.querySelector(".tool-wheel")).toBeNull();
  });

  it("the hub within 550 ms opens the settings; later it only closes", () => {
    openAt(1000);
    clock.mockReturnValue(1549);
    fire(document.querySelector(".wheel-hub")!, "click");
    expect(document.querySelector(".tool-wheel")).toBeNull();
    expect(document.querySelector(".draw-settings-pop")).not.toBeNull();

    document.body.innerHTML = "";
    openAt(5000);
    clock.mockReturnValue(5551);
    fire(document.querySelector(".wheel-hub")!, "click");
    expect(document.querySelector(".tool-wheel")).toBeNull();
    expect(document.querySelector(".draw-settings-pop")).toBeNull();
  });

  it.each([
    ["eraser", ["Mode", "Size"], false],
    ["select", [], true],
    ["arrow", ["Mode", "Tip", "Body", "Colour", "Width"], false],
    ["highlighter", ["Colour", "Width"], false],
  ] as const)("the settings pop-over for %s", (tool, labels, hint) => {
    openAt(1000, tool);
    fire(document.querySelector(".wheel-hub")!, "click");
    const pop = document.querySelector(".draw-settings-pop")!;
    expect([...pop.querySelectorAll(".rb-label")].map((l) => l.textContent)).toEqual(labels);
    expect(!!pop.querySelector(".rb-hint")).toBe(hint);
    expect(!!pop.querySelector('[data-command="last"]')).toBe(labels.includes("Width" as never));
  });

  it("a press outside counts only after the opening button was released, and goes on to the canvas", () => {
    const { press } = openAt(1000);
    const outside = document.body;
    fire(outside, "pointerdown", { clientX: 10, clientY: 20 });
    expect(document.querySelector(".tool-wheel")).not.toBeNull();
    fire(window, "pointerup");
    fire(outside, "pointerdown", { clientX: 10, clientY: 20 });
    expect(document.querySelector(".tool-wheel")).toBeNull();
    expect(press).toHaveBeenCalledWith(10, 20);
  });
});
