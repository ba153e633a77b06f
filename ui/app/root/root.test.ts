import { describe, expect, it, vi } from "vitest";
import type { PathKind } from "../api";
import { historyReducer, HOME, sameLocation, START_HISTORY, type History, type ViewLocation } from "./navigation";
import { noteTitleFromPath, openArgumentList, openPathRequest, type ClassifyPaths } from "./openRequests";
import { clampPaneWidth, initialPaneWidths } from "./panes";
import { placementToApply } from "./placement";

/** A classifier that knows a fixed set of folders and notes. */
function classifier(kinds: Record<string, PathKind["kind"]>): ClassifyPaths {
  return vi.fn(async (paths: string[]) => paths.map((path) => ({ path, kind: kinds[path] ?? "missing" })));
}

const failing: ClassifyPaths = () => Promise.reject("classify failed");

describe("open requests", () => {
  const args = ["/usr/bin/tessarine", "-x", "/n/Maths/lecture 3.note"];

  it("opens a note inside its notebook when the folder is one", async () => {
    expect(await openArgumentList(args, classifier({ "/n/Maths": "notebook" }))).toEqual({
      view: "notebook",
      path: "/n/Maths",
      notePath: "/n/Maths/lecture 3.note",
    });
  });

  it.each([
    ["the folder is a plain folder", classifier({ "/n/Maths": "folder" })],
    ["classifying fails", failing],
  ])("opens the note on its own when %s", async (_name, classify) => {
    expect(await openArgumentList(args, classify)).toEqual({ view: "standalone", path: "/n/Maths/lecture 3.note" });
  });

  it.each<[string, ViewLocation | null]>([
    ["/.notebook_data", { view: "notebook", path: "/" }],
    ["/n/Bio/.NOTEBOOK_DATA", { view: "notebook", path: "/n/Bio" }],
    ['  "/n/Physics/.notebook_data"  ', { view: "notebook", path: "/n/Physics" }],
    [".notebook_data", null],
    ["-psn_0_1234", null],
    ["   ", null],
  ])("%s opens %o", async (text, expected) => {
    expect(await openPathRequest(text, failing)).toEqual(expected);
  });

  it("classifies other paths: notebook folders, loose notes, and nothing else", async () => {
    const classify = classifier({
      "/n/Bio": "notebook",
      "/n/Bio/cell": "note",
      "/n/loose": "note",
      "/n": "folder",
      "/n/other": "folder",
    });
    expect(await openPathRequest("/n/Bio", classify)).toEqual({ view: "notebook", path: "/n/Bio" });
    expect(await openPathRequest("/n/Bio/cell", classify)).toEqual({
      view: "notebook",
      path: "/n/Bio",
      notePath: "/n/Bio/cell",
    });
    expect(await openPathRequest("/n/loose", classify)).toEqual({ view: "standalone", path: "/n/loose" });
    expect(await openPathRequest("/n/other", classify)).toBeNull();
    expect(await openPathRequest("/n/Bio", failing)).toBeNull();
  });

  it("tries plain arguments in order until one is handled", async () => {
    const classify = classifier({ "/a": "folder", "/b": "notebook" });
    expect(await openArgumentList(["prog", "/a", "/b"], classify)).toEqual({ view: "notebook", path: "/b" });
    expect(await openArgumentList(["prog", "/a"], classify)).toBeNull();
  });

  it.each([
    ["/n/Lecture 3.NOTE", "Lecture 3"],
    ["/n/Untitled.note", "Untitled note"],
    ["/n/Untitled 12.note", "Untitled note"],
    ["/n/Untitled plan.note", "Untitled plan"],
    ["/n/.note", "Untitled note"],
  ])("the title of %s is %s", (path, title) => {
    expect(noteTitleFromPath(path)).toBe(title);
  });
});

describe("navigation", () => {
  const nb: ViewLocation = { view: "notebook", path: "/n/Maths" };
  const run = (state: History, ...actions: Parameters<typeof historyReducer>[1][]) =>
    actions.reduce(historyReducer, state);

  it("adds one back entry for Home twice from a notebook", () => {
    const state = run(START_HISTORY, { type: "go", to: nb }, { type: "go", to: HOME }, { type: "go", to: HOME });
    expect(state.current).toEqual(HOME);
    expect(state.back).toEqual([HOME, nb]);
  });

  it("clears Forward when going somewhere new after Back", () => {
    const other: ViewLocation = { view: "standalone", path: "/x.note" };
    const state = run(START_HISTORY, { type: "go", to: nb }, { type: "back" }, { type: "go", to: other });
    expect(state.forward).toEqual([]);
    expect(state.back).toEqual([HOME]);
  });

  it("moves back and forward, and ignores empty stacks", () => {
    let state = run(START_HISTORY, { type: "back" });
    expect(state).toBe(START_HISTORY);
    state = run(state, { type: "go", to: nb }, { type: "back" });
    expect(state.current).toEqual(HOME);
    state = run(state, { type: "forward" });
    expect(state.current).toEqual(nb);
    expect(run(state, { type: "forward" })).toBe(state);
  });

  it("replaces the note with or without history", () => {
    const state = run(START_HISTORY, { type: "go", to: nb });
    const quiet = run(state, { type: "replaceNote", notePath: "/n/Maths/a.note", record: false });
    expect(quiet.back).toEqual(state.back);
    const recorded = run(quiet, { type: "replaceNote", notePath: "/n/Maths/b.note", record: true });
    expect(recorded.back.at(-1)).toEqual({ ...nb, notePath: "/n/Maths/a.note" });
    expect(run(recorded, { type: "replaceNote", notePath: "/n/Maths/b.note", record: true })).toBe(recorded);
  });

  it.each<[ViewLocation, ViewLocation, boolean]>([
    [{ view: "standalone", path: "/a", find: "" }, { view: "standalone", path: "/a" }, true],
    [{ view: "notebook", path: "/n", exportAll: true }, { view: "notebook", path: "/n", notePath: "" }, true],
    [{ view: "notebook", path: "/n", find: "x" }, { view: "notebook", path: "/n" }, false],
    [{ view: "notebook", path: "/n" }, { view: "standalone", path: "/n" }, false],
  ])("sameLocation(%o, %o) is %s", (a, b, same) => {
    expect(sameLocation(a, b)).toBe(same);
  });
});

describe("panes and placement", () => {
  it("clamps pane widths to the window", () => {
    expect(clampPaneWidth(460, 700)).toBe(340);
    expect(clampPaneWidth(900.4, 1000)).toBe(520);
    expect(clampPaneWidth(500.6, 2000)).toBe(501);
  });

  it("starts the Ask pane at 460 when its stored width is unreadable", () => {
    const stored: Record<string, string> = { "tn.ask.width": "abc", "tn.notebook.width": "600" };
    const widths = initialPaneWidths((k) => stored[k] ?? null, 1000);
    expect(widths).toEqual({ ask: 460, calendar: 460, notebook: 520 });
    expect(initialPaneWidths((k) => stored[k] ?? null, 700)).toEqual({ ask: 340, calendar: 340, notebook: 340 });
  });

  it("restores only placements of a real size", () => {
    expect(placementToApply({ x: 5, y: 6, w: 150, h: 900, maximized: false })).toBeNull();
    expect(placementToApply({ x: 5, y: 6, w: 800, h: 600, maximized: true })).toEqual({ kind: "maximize" });
    expect(placementToApply({ x: 5, y: 6, w: 800, h: 600, maximized: false })).toEqual({
      kind: "place",
      x: 5,
      y: 6,
      width: 800,
      height: 600,
    });
  });
});
