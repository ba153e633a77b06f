import { describe, expect, it } from "vitest";
import { DEFAULT_DRAW_PREFS, parseDrawPrefs } from "../../editor/tools/drawPrefs";
import type { CanvasObject, NotePayload } from "../../editor/model";
import { cycleColour } from "./colour";
import {
  editorDrawProps,
  lastStyle,
  lastToolColor,
  recordToolColor,
  restyleDrawings,
  stepToolWidth,
  LAST_COLORS_KEY,
} from "./drawing";
import { newFold, paperOf, withPaper } from "./noteChanges";
import { clickTab, orderedTabs, tabsForTool, type TabName } from "./tabs";
import { popoverPlace, WHEEL_BUTTONS, wheelOffset } from "./wheel";

const set = (...t: TabName[]) => new Set<TabName>(t);

describe("tabs", () => {
  it("a click opens one tab alone; Ctrl+click toggles but keeps one open", () => {
    expect([...clickTab(set("Edit", "Draw"), "View", false)]).toEqual(["View"]);
    expect([...clickTab(set("Edit"), "Edit", true)]).toEqual(["Edit"]);
    expect(orderedTabs(clickTab(set("View"), "File", true))).toEqual(["File", "View"]);
    expect([...clickTab(set("Edit", "Draw"), "Edit", true)]).toEqual(["Draw"]);
  });

  it("a drawing tool other than select opens Draw", () => {
    expect(orderedTabs(tabsForTool(set("Edit"), "pen"))).toEqual(["Edit", "Draw"]);
    expect(orderedTabs(tabsForTool(set("Edit"), "select"))).toEqual(["Edit"]);
  });
});

describe("drawing preferences as the editor gets them", () => {
  it("a width outside its list or unreadable JSON reads as the defaults", () => {
    expect(parseDrawPrefs('{"width":3,"hlOpacity":5}')).toMatchObject({ width: 2, hlOpacity: 0.72 });
    expect(parseDrawPrefs("{oops")).toEqual(DEFAULT_DRAW_PREFS);
  });

  it("the marker draws with its own colour and width; the tool is select while Draw is closed", () => {
    const p = { ...DEFAULT_DRAW_PREFS, eraserSize: "L" as const };
    expect(editorDrawProps("highlighter", true, p, "mix")).toMatchObject({
      tool: "highlighter",
      drawColor: "#ffe066",
      drawWidth: 14,
      eraserRadius: 24,
    });
    expect(editorDrawProps("pen", false, p, "dark")).toMatchObject({
      tool: "select",
      drawColor: "#ece7df",
      drawWidth: 2,
    });
    expect(editorDrawProps("pen", true, { ...p, color: "#d64545" }, "dark").drawColor).toBe("#d64545");
  });

  it("width steps follow the tool's list and stop at its ends", () => {
    expect(stepToolWidth("pen", DEFAULT_DRAW_PREFS, 1).width).toBe(4);
    expect(stepToolWidth("pen", { ...DEFAULT_DRAW_PREFS, width: 8 }, 1).width).toBe(8);
    expect(stepToolWidth("highlighter", DEFAULT_DRAW_PREFS, -1).hlWidth).toBe(8);
  });
});

const drawing = (id: string, item: Record<string, unknown>): CanvasObject =>
  ({ id, type: "drawing", x: 0, y: 0, z: 1, item }) as unknown as CanvasObject;
const stroke = (hl = false) => ({
  kind: "stroke",
  points: [[0, 0]],
  width: 2,
  color: "#000",
  ...(hl ? { highlighter: true, opacity: 0.4 } : {}),
});
const arrow = (head: string, body?: string) => ({
  kind: "arrow",
  tail: [0, 0],
  head: [9, 9],
  c1: [0, 0],
  c2: [9, 9],
  width: 2,
  color: "#000",
  head_style: head,
  tail_style: "none",
  ...(body ? { body } : {}),
});

describe("restyling drawings", () => {
  const objs = [
    drawing("pen", stroke()),
    drawing("hl", stroke(true)),
    drawing("arr", arrow("drawn", "double")),
    drawing("line", arrow("none")),
    { id: "t", type: "text", x: 0, y: 0, z: 1, width: 9, blocks: [] } as CanvasObject,
  ];
  const item = (list: CanvasObject[] | null, id: string) =>
    (list!.find((o) => o.id === id) as unknown as { item: Record<string, unknown> }).item;

  it("opacity touches only marker strokes; head and body only arrows with a head; single removes the body", () => {
    const out = restyleDrawings(objs, ["pen", "hl", "arr", "line", "t"], {
      color: "#3f7fd6",
      opacity: 0.6,
      arrowHead: "full",
      arrowBody: "single",
    });
    expect(item(out, "pen")).toEqual({ ...stroke(), color: "#3f7fd6" });
    expect(item(out, "hl")).toMatchObject({ color: "#3f7fd6", opacity: 0.6 });
    expect(item(out, "arr")).toEqual({ ...arrow("full"), color: "#3f7fd6" });
    expect(item(out, "line")).toEqual({ ...arrow("none"), color: "#3f7fd6" });
    expect(out!.find((o) => o.id === "t")).toBe(objs[4]);
  });

  it("a selection without drawings changes nothing", () => {
    expect(restyleDrawings(objs, ["t"], { color: "#fff" })).toBeNull();
  });

  it("Last takes the marker's style for a marker stroke and arrow choices only for arrows", () => {
    const p = {
      ...DEFAULT_DRAW_PREFS,
      color: "#4caf6d",
      width: 4,
      arrowHead: "open" as const,
      arrowBody: "double" as const,
    };
    expect(lastStyle("pen", p, "mix", stroke(true) as never)).toEqual({ color: "#ffe066", width: 14, opacity: 0.4 });
    expect(lastStyle("pen", p, "mix", arrow("drawn") as never)).toEqual({
      color: "#4caf6d",
      width: 4,
      arrowHead: "open",
      arrowBody: "double",
    });
    expect(lastStyle("line", { ...p, color: null }, "dark", arrow("none") as never)).toEqual({
      color: "#ece7df",
      width: 4,
    });
  });
});

describe("last custom colours", () => {
  const store = () => {
    const m = new Map<string, string>();
    return { getItem: (k: string) => m.get(k) ?? null, setItem: (k: string, v: string) => void m.set(k, v), m };
  };

  it("a tool's fixed swatch is not recorded; a custom colour is, beside the others", () => {
    const s = store();
    s.setItem(LAST_COLORS_KEY, JSON.stringify({ text: "#123456" }));
    recordToolColor("pen", "#D64545", s);
    expect(lastToolColor("pen", s)).toBeNull();
    recordToolColor("pen", "#abcdef", s);
    recordToolColor("highlighter", "#ffe066", s);
    expect(JSON.parse(s.m.get(LAST_COLORS_KEY)!)).toEqual({ text: "#123456", pen: "#abcdef" });
  });
});

describe("the note's paper and folds", () => {
  const note = (canvas: Record<string, unknown>): NotePayload =>
    ({
      path: "/a.note",
      title: "a",
      display_title: "a",
      empty_named: false,
      created: "",
      modified: "",
      doc: { canvas },
    }) as unknown as NotePayload;

  it("dots is stored by removing the key", () => {
    const lined = withPaper(note({ objects: [], paper: "grid" }), "lines");
    expect(paperOf(lined)).toBe("lines");
    const dotted = withPaper(lined, "dots");
    expect("paper" in (dotted.doc.canvas as object)).toBe(false);
    expect(paperOf(note({ paper: "weird" }))).toBe("dots");
  });

  it("a fold sits at the view centre minus (170, 36), one above the highest z", () => {
    expect(newFold(note({ objects: [{ id: "a", z: 4 }] }), { x: 500.4, y: 300 })).toMatchObject({
      type: "group",
      x: 330,
      y: 264,
      z: 5,
      width: 340,
      min_height: 96,
      collapsed: false,
      children: [],
    });
    expect(newFold(note({ objects: [{ id: "a", z: -7 }] }), null)).toMatchObject({ x: 190, y: 244, z: 1 });
  });
});

describe("the tool wheel", () => {
  it("reads clockwise from the top, 86 px out", () => {
    expect(WHEEL_BUTTONS.map((b) => b.label)).toEqual([
      "Select",
      "Draw",
      "Delete",
      "Increase size",
      "Arrow",
      "Decrease size",
      "Line",
      "Lasso",
    ]);
    expect(wheelOffset(0)).toEqual({ x: 0, y: -86 });
    expect(wheelOffset(2)).toEqual({ x: 86, y: 0 });
    expect(wheelOffset(4).y).toBe(86);
    expect(wheelOffset(6).x).toBe(-86);
  });

  it("the pop-over is centred above its point, 14 px clear, kept 12 px inside", () => {
    expect(popoverPlace({ x: 500, y: 400 }, 200, 100, 1600, 1000)).toEqual({ left: 400, top: 286 });
    expect(popoverPlace({ x: 20, y: 50 }, 200, 100, 1600, 1000)).toEqual({ left: 12, top: 12 });
    expect(popoverPlace({ x: 1590, y: 400 }, 200, 100, 1600, 1000).left).toBe(1388);
  });
});

describe("colours", () => {
  it("the wheel cycles from the current colour and wraps", () => {
    expect(cycleColour(["#a", "#b", "#c"], "#C", 1)).toBe("#a");
    expect(cycleColour([null, "#b"], null, 1)).toBe("#b");
    expect(cycleColour(["#a", "#b"], "#zzz", -1)).toBe("#a");
  });
});

describe("style changes reach the note", () => {
  const base = (objects: CanvasObject[]): NotePayload =>
    ({
      path: "/a.note",
      title: "a",
      display_title: "a",
      empty_named: false,
      created: "",
      modified: "",
      doc: { canvas: { objects } },
    }) as unknown as NotePayload;

  function props(
    note: NotePayload,
    selection: string[],
    justDrawn: string | null,
    lastDrawn: string | null,
    readOnly = false,
  ) {
    let current = note;
    const labels: string[] = [];
    let saved: unknown = null;
    const p = {
      state: {
        prefs: DEFAULT_DRAW_PREFS,
        tool: "pen",
        justDrawn,
        lastDrawn,
        setPrefs: (n: unknown) => (saved = n),
      } as never,
      note,
      readOnly,
      selection,
      settings: { theme: "mix" } as never,
      update: (fn: (n: NotePayload) => NotePayload) => (current = fn(current)),
      snapshot: (l: string) => labels.push(l),
    };
    return {
      p,
      labels,
      get note() {
        return current;
      },
      get saved() {
        return saved;
      },
    };
  }
  const colourOf = (n: NotePayload, id: string) =>
    (n.doc.canvas as { objects: { id: string; item: { color: string } }[] }).objects.find((o) => o.id === id)!.item
      .color;

  it("a colour change restyles the selection, else the drawing just made; a read-only note is left alone", async () => {
    const { applyDrawChange } = await import("./drawControls");
    const note = base([drawing("a", stroke()), drawing("b", stroke())]);
    const sel = props(note, ["a"], "b", "b");
    applyDrawChange(sel.p, { ...DEFAULT_DRAW_PREFS, color: "#d64545" }, { color: "#d64545" });
    expect([colourOf(sel.note, "a"), colourOf(sel.note, "b"), sel.labels]).toEqual([
      "#d64545",
      "#000",
      ["restyle-drawing"],
    ]);
    expect(sel.saved).toMatchObject({ color: "#d64545" });

    const fresh = props(note, [], "b", "b");
    applyDrawChange(fresh.p, DEFAULT_DRAW_PREFS, { color: "#3f7fd6" });
    expect(colourOf(fresh.note, "b")).toBe("#3f7fd6");

    const locked = props(note, ["a"], null, null, true);
    applyDrawChange(locked.p, DEFAULT_DRAW_PREFS, { color: "#3f7fd6" });
    expect([locked.note, locked.labels]).toEqual([note, []]);
  });

  it("Last restyles the last drawn item even after a new stroke began", async () => {
    const { applyLast } = await import("./drawControls");
    const h = props(base([drawing("a", stroke())]), [], null, "a");
    applyLast(h.p);
    expect([colourOf(h.note, "a"), h.labels]).toEqual(["#23201c", ["restyle-drawing"]]);
  });

  it("an arrow's head or body and a colour change are separate undo steps", async () => {
    const { applyDrawChange, restyleLabel } = await import("./drawControls");
    const { EditHistory } = await import("../../editor/history");
    expect(
      [{ arrowHead: "open" }, { arrowBody: "double" }, { color: "#d64545" }, { width: 3 }].map(restyleLabel),
    ).toEqual(["restyle-arrow", "restyle-arrow", "restyle-drawing", "restyle-drawing"]);

    // Two quick changes of different kinds each leave a step to undo.
    let note = base([drawing("a", stroke())]);
    const history = new EditHistory({ current: () => note.doc, restore: () => undefined }, () => 1000);
    const p = {
      ...props(note, ["a"], null, null).p,
      get note() {
        return note;
      },
      snapshot: (label: string, ms?: number) => history.checkpoint(label, ms),
      update: (fn: (n: NotePayload) => NotePayload) => (note = fn(note)),
    };
    applyDrawChange(p, DEFAULT_DRAW_PREFS, { color: "#d64545" });
    applyDrawChange(p, DEFAULT_DRAW_PREFS, { arrowHead: "open" });
    expect(history.undoDepth).toBe(2);
  });
});
