import { describe, expect, it } from "vitest";
import type { CanvasObject } from "../model";
import { initialInputState, step } from "./machine";
import {
  ALL_PEN_FLAGS,
  type Effect,
  type InputContext,
  type InputEvent,
  type InputState,
  type PointerRec,
} from "./types";

const objects: CanvasObject[] = [
  {
    id: "d_1",
    type: "drawing",
    x: 0,
    y: 0,
    z: 1,
    item: {
      kind: "stroke",
      points: [
        [0, 0],
        [50, 0],
      ],
      width: 2,
      color: "#000",
    },
  },
];

function context(tool: string, extra: Partial<InputContext> = {}): InputContext {
  return {
    tool,
    flags: ALL_PEN_FLAGS,
    zoom: 1,
    locked: false,
    drawColor: "#111",
    drawWidth: 2,
    hlOpacity: 0.4,
    arrowMode: "free",
    objects,
    selectedCount: 0,
    editing: false,
    menuOpen: false,
    foldAt: () => null,
    ...extra,
  };
}

/** Plays events as the page delivers them: capture router, then the bubbling tool press unless stopped. */
class Driver {
  state: InputState = initialInputState();
  effects: Effect[] = [];
  constructor(public ctx: InputContext) {}
  send(ev: InputEvent): Effect[] {
    const r = step(this.state, ev, this.ctx);
    this.state = r.state;
    this.effects.push(...r.effects);
    return r.effects;
  }
  pointer(type: PointerRec["type"], p: Partial<PointerRec> & { at: [number, number] }): Effect[] {
    const ev: PointerRec = {
      type,
      pointerId: 1,
      pointerType: "mouse",
      button: 0,
      buttons: type === "up" ? 0 : 1,
      client: p.at,
      world: p.at,
      time: 0,
      pressure: 0.5,
      ...p,
    };
    if (type === "down") {
      const first = this.send({ ...ev, phase: "capture" });
      if (first.some((e) => e.kind === "stop")) return first;
      return [...first, ...this.send({ ...ev, phase: "bubble" })];
    }
    if (type === "move") {
      const out = this.send({ ...ev, phase: "capture" });
      if (ev.pointerType === "pen" || ev.pointerType === "mouse") out.push(...this.send({ ...ev, phase: "window" }));
      return [...out, ...this.send({ ...ev, phase: "bubble" })];
    }
    return [...this.send({ ...ev, phase: "window" }), ...this.send({ ...ev, phase: "bubble" })];
  }
  kinds(effects = this.effects): string[] {
    return effects.map((e) => e.kind);
  }
}

describe("palm rejection", () => {
  it.each([
    ["pen hovering", (d: Driver) => d.send({ type: "penHover", time: 0, over: true }), 5000],
    [
      "pen left 499 ms ago",
      (d: Driver) => {
        d.send({ type: "penHover", time: 0, over: true });
        d.send({ type: "penHover", time: 1000, over: false });
      },
      1499,
    ],
  ])("a touch press does nothing while %s", (_name, setup, t) => {
    const d = new Driver(context("pen"));
    setup(d);
    const fx = d.pointer("down", { at: [10, 10], pointerType: "touch", time: t, pointerId: 7 });
    expect(d.kinds(fx)).toEqual(["stop", "prevent"]);
    expect(d.state.gesture).toBeNull();
  });

  it("a touch 500 ms after the pen left draws", () => {
    const d = new Driver(context("pen"));
    d.send({ type: "penHover", time: 0, over: true });
    d.send({ type: "penHover", time: 1000, over: false });
    d.pointer("down", { at: [10, 10], pointerType: "touch", time: 1500, pointerId: 7 });
    expect(d.state.gesture?.mode).toBe("draw");
  });

  it("without palm rejection a touch draws even beside a pen", () => {
    const d = new Driver(context("pen", { flags: { ...ALL_PEN_FLAGS, palmRejection: false } }));
    d.send({ type: "penHover", time: 0, over: true });
    d.pointer("down", { at: [10, 10], pointerType: "touch", time: 10, pointerId: 7 });
    expect(d.state.gesture?.mode).toBe("draw");
  });
});

describe("pen buttons", () => {
  it.each(["select", "pen", "arrow", "lasso"])(
    "with the %s tool, the eraser end erases and the barrel button lassos",
    (tool) => {
      const d = new Driver(context(tool));
      d.pointer("down", { at: [5, 5], pointerType: "pen", button: 5, buttons: 32 });
      expect(d.state.gesture).toMatchObject({ mode: "erase", temporary: true });
      expect(d.kinds()).toContain("eraseStep");
      d.pointer("up", { at: [5, 5], pointerType: "pen", button: 5 });
      expect(d.send({ type: "contextmenu", client: [5, 5] }).map((e) => e.kind)).toEqual(["prevent"]);

      const l = new Driver(context(tool));
      l.pointer("down", { at: [5, 5], pointerType: "pen", button: 2, buttons: 2 });
      expect(l.state.gesture).toMatchObject({ mode: "lasso", pen: true });
      expect(l.send({ type: "contextmenu", client: [5, 5] }).map((e) => e.kind)).toEqual(["prevent"]);
    },
  );
});

describe("right button", () => {
  it("a right drag with the pen tool erases, and a left press within 8 pixels restores the list and opens the tool wheel", () => {
    const d = new Driver(context("pen"));
    d.pointer("down", { at: [100, 100], button: 2, buttons: 2 });
    expect(d.state.gesture).toMatchObject({ mode: "erase", temporary: true });
    d.pointer("move", { at: [103, 104], buttons: 2 });
    expect(d.effects.filter((e) => e.kind === "eraseStep")).toHaveLength(2);
    const fx = d.pointer("down", { at: [104, 104], button: 0, buttons: 3 });
    expect(fx).toContainEqual({ kind: "restoreObjects", objects });
    expect(fx).toContainEqual({ kind: "toolChord", client: [104, 104] });
    expect(d.state.gesture).toBeNull();
    expect(d.send({ type: "contextmenu", client: [104, 104] }).map((e) => e.kind)).toEqual(["prevent"]);
  });

  it("a left press 8 pixels or more away keeps the erasing", () => {
    const d = new Driver(context("pen"));
    d.pointer("down", { at: [100, 100], button: 2, buttons: 2 });
    const fx = d.pointer("down", { at: [108, 100], button: 0, buttons: 3 });
    expect(d.kinds(fx)).not.toContain("toolChord");
  });

  it("the chord also comes as a move with both buttons held", () => {
    const d = new Driver(context("select"));
    d.pointer("down", { at: [50, 50], button: 2, buttons: 2 });
    const fx = d.pointer("move", { at: [52, 50], buttons: 3 });
    expect(fx).toContainEqual({ kind: "toolChord", client: [52, 50] });
    expect(d.kinds(fx)).not.toContain("restoreObjects");
  });

  it("with the select tool a right drag of 8 pixels pans and no menu opens", () => {
    const d = new Driver(context("select"));
    d.pointer("down", { at: [50, 50], button: 2, buttons: 2 });
    d.pointer("move", { at: [60, 50], buttons: 2 });
    expect(d.state.gesture).toMatchObject({ mode: "pan", via: "right" });
    d.pointer("up", { at: [60, 50], button: 2 });
    expect(d.kinds()).toContain("commitCamera");
    expect(d.send({ type: "contextmenu", client: [60, 50] }).map((e) => e.kind)).toEqual(["prevent"]);
  });

  it("a right click that nothing consumed opens the menu", () => {
    const d = new Driver(context("select"));
    d.pointer("down", { at: [50, 50], button: 2, buttons: 2 });
    d.pointer("up", { at: [50, 50], button: 2 });
    expect(d.send({ type: "contextmenu", client: [50, 50] })).toContainEqual({ kind: "openMenu", client: [50, 50] });
  });
});

describe("pen strokes", () => {
  function penStroke(gap: number) {
    const d = new Driver(context("pen"));
    d.pointer("down", { at: [0, 0], pointerType: "pen", time: 0, pointerId: 3 });
    for (let i = 1; i <= 5; i++) d.pointer("move", { at: [i * 4, 0], pointerType: "pen", time: i * 8, pointerId: 3 });
    d.pointer("up", { at: [20, 0], pointerType: "pen", time: 50, pointerId: 3 });
    const back = 50 + gap;
    if (gap < 120) {
      d.pointer("down", { at: [22, 0], pointerType: "pen", time: back, pointerId: 4 });
      for (let i = 1; i <= 5; i++)
        d.pointer("move", { at: [22 + i * 4, 0], pointerType: "pen", time: back + i * 8, pointerId: 4 });
      d.pointer("up", { at: [42, 0], pointerType: "pen", time: back + 50, pointerId: 4 });
      d.send({ type: "timer", name: "penEnd", time: back + 50 + 120 });
    } else {
      d.send({ type: "timer", name: "penEnd", time: 50 + 120 });
      d.pointer("down", { at: [22, 0], pointerType: "pen", time: back, pointerId: 4 });
      d.pointer("up", { at: [22, 0], pointerType: "pen", time: back + 10, pointerId: 4 });
      d.send({ type: "timer", name: "penEnd", time: back + 130 });
    }
    return d.effects.filter((e): e is Extract<Effect, { kind: "commitStroke" }> => e.kind === "commitStroke");
  }

  it("a pen lifted for less than 120 ms continues its stroke", () => {
    const strokes = penStroke(100);
    expect(strokes).toHaveLength(1);
    const pts = strokes[0].draft.points;
    expect(pts[pts.length - 1][0]).toBeGreaterThan(35);
    expect(strokes[0].draft.pressures).toHaveLength(pts.length);
  });

  it("a pen lifted for 120 ms or more starts a new stroke", () => {
    expect(penStroke(130)).toHaveLength(2);
  });

  it("a timer before the grace time leaves the stroke waiting", () => {
    const d = new Driver(context("pen"));
    d.pointer("down", { at: [0, 0], pointerType: "pen", time: 0 });
    d.pointer("up", { at: [0, 0], pointerType: "pen", time: 10 });
    d.send({ type: "timer", name: "penEnd", time: 100 });
    expect(d.state.gesture?.mode).toBe("draw");
    d.send({ type: "timer", name: "penEnd", time: 130 });
    expect(d.state.gesture).toBeNull();
  });

  it("with the select tool a pen draws with the last ink style", () => {
    const d = new Driver(context("highlighter", { drawColor: "#ffe066", drawWidth: 14 }));
    d.pointer("down", { at: [0, 0], pointerType: "pen" });
    d.pointer("up", { at: [0, 0], pointerType: "pen", time: 5 });
    d.send({ type: "timer", name: "penEnd", time: 200 });
    d.ctx = context("select");
    d.pointer("down", { at: [0, 0], pointerType: "pen", time: 300 });
    expect(d.state.gesture).toMatchObject({
      mode: "draw",
      draft: { highlighter: true, color: "#ffe066", width: 14, pressures: null },
    });
  });

  it("a right press during a pen-tool stroke turns it into smart ink", () => {
    const d = new Driver(context("pen"));
    d.pointer("down", { at: [0, 0], pointerType: "mouse" });
    const fx = d.pointer("down", { at: [0, 0], pointerType: "mouse", button: 2, buttons: 3 });
    expect(d.kinds(fx)).toEqual(["liveInk", "stop", "prevent"]);
    expect(d.state.gesture).toMatchObject({ mode: "draw", chordSmart: true, draft: { smart: true, pressures: null } });
    d.pointer("up", { at: [0, 0], button: 2, buttons: 1 });
    expect(d.state.gesture?.mode).toBe("draw");
  });
});

describe("select tool presses", () => {
  it("a double press creates a text window, and a press soon after it near it does nothing more", () => {
    const d = new Driver(context("select"));
    d.pointer("down", { at: [10, 10], time: 0 });
    d.pointer("up", { at: [10, 10], time: 50 });
    const fx = d.pointer("down", { at: [12, 10], time: 200 });
    expect(fx).toContainEqual({ kind: "createText", world: [12, 10] });
    const again = d.pointer("down", { at: [14, 10], time: 400, detail: 1 });
    expect(d.kinds(again)).not.toContain("createText");
    expect(d.state.gesture).toBeNull();
  });

  it("presses on the canvas's own controls (zoom chips) neither place text nor blur or clear", () => {
    const d = new Driver(context("select"));
    d.pointer("down", { at: [10, 10], time: 0 });
    d.pointer("up", { at: [10, 10], time: 50 });
    const chip = { chrome: true };
    const fx = d.pointer("down", { at: [11, 10], time: 150, detail: 2, target: chip });
    d.pointer("up", { at: [11, 10], time: 180, target: chip });
    expect(fx).toEqual([]);
    expect(d.state.gesture).toBeNull();
  });

  it("a press starts a marquee whose end reports the drag", () => {
    const d = new Driver(context("select", { selectedCount: 2 }));
    d.pointer("down", { at: [0, 0] });
    d.pointer("move", { at: [30, 40] });
    const fx = d.pointer("up", { at: [30, 40] });
    expect(fx).toContainEqual(expect.objectContaining({ kind: "marqueeEnd", dragPixels: 50, busyAtPress: true }));
  });
});
