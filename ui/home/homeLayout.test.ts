import { describe, expect, it } from "vitest";
import type { HomeTile } from "../app/api";
import { relativeDate } from "../common/relativeDate";
import {
  buildLayout,
  clusterGeometry,
  columnOrder,
  companionBase,
  continueEntries,
  fitStep,
  layoutMode,
  looseSide,
  middleWidth,
  pairRows,
  placesOf,
  ringLayout,
  sameTarget,
  tileSizes,
  topMargin,
  type FitMeasure,
} from "./homeLayout";

function tile(name: string, extra: Partial<HomeTile> = {}): HomeTile {
  return {
    kind: "notebook",
    path: `/h/${name}`,
    name,
    description: null,
    cover_png_base64: null,
    missing: false,
    group_name: null,
    group_items: null,
    collapsed: false,
    ...extra,
  };
}

function groupTile(id: string, members: HomeTile[], extra: Partial<HomeTile> = {}): HomeTile {
  return tile(id, { kind: "group", path: `group:${id}`, group_id: id, group_name: id, group_items: members, ...extra });
}

describe("sizes", () => {
  it.each([
    [240, { width: 240, height: 217, gap: 22 }],
    [112, { width: 112, height: 121, gap: 12 }],
    [160, { width: 160, height: 157, gap: 18 }],
  ])("tile size %i", (t, sizes) => {
    expect(tileSizes(t)).toEqual(sizes);
  });
});

describe("companion names and rows", () => {
  it.each([
    ["Algebra - Exercises", "algebra"],
    ["  Stats – Tutorial  ", "stats"],
    ["Physics   -  tutorials", "physics"],
    ["Algebra-Exercises", "algebra-exercises"],
    ["Exercises", "exercises"],
    ["Algebra - Exercise sheet", "algebra - exercise sheet"],
  ])("%j has the base %j", (name, base) => {
    expect(companionBase(name)).toBe(base);
  });

  it("spreads items over places around gaps", () => {
    expect(placesOf(["A", "B", "C"], [1, 3, 9])).toEqual(["A", null, "B", null, "C"]);
    expect(placesOf([], [0, 1])).toEqual([]);
  });

  it("matches companions in the right column's order where it can", () => {
    const rows = pairRows(
      { items: ["Algebra", "Geo", "Stats"] },
      { items: ["Intro", "Stats - Tutorial", "Algebra - Exercises", "Misc"] },
      (s) => s,
    );
    // Intro comes before the match of Algebra, so it takes a row of its own
    // first; Stats matches behind the cursor and just takes its partner.
    expect(rows).toEqual([
      [null, "Intro"],
      ["Algebra", "Algebra - Exercises"],
      ["Geo", null],
      ["Stats", "Stats - Tutorial"],
      [null, "Misc"],
    ]);
  });

  it("uses the places as they are when both sides have gaps lists", () => {
    const rows = pairRows({ items: ["A", "C"], gaps: [1] }, { items: ["X"], gaps: [] }, (s) => s);
    // Place 1 is empty on both sides, so that row goes.
    expect(rows).toEqual([
      ["A", "X"],
      ["C", null],
    ]);
  });
});

describe("the layout of tiles", () => {
  it("draws the first of a pair listed right-then-left on the right", () => {
    const layout = buildLayout([
      groupTile("ga", [tile("A")], { zone: "right", pair: "gb" }),
      groupTile("gb", [tile("B")], { zone: "left", pair: "ga" }),
    ]);
    expect(layout.zones).toEqual({ left: ["gb"], right: ["ga"], center: [] });
    expect(columnOrder(layout)).toEqual(["gb", "ga"]);
  });

  it("lines up a pair without gaps by companion names and shortens the right names", () => {
    const layout = buildLayout([
      groupTile("gl", [tile("Algebra"), tile("Stats")], { pair: "gr" }),
      groupTile("gr", [tile("Stats – Tutorial"), tile("Algebra - Exercises")], { pair: "gl" }),
    ]);
    const [left, right] = layout.groups;
    expect(left.places.map((m) => m?.shownName)).toEqual(["Algebra", "Stats"]);
    expect(right.places.map((m) => m?.shownName)).toEqual(["Algebra", "Stats"]);
    expect(right.places.map((m) => m?.fullName)).toEqual(["Algebra - Exercises", "Stats – Tutorial"]);
    expect(left.places[0]?.rowMate).toBe("/h/Algebra - Exercises");
    expect(right.places[1]?.rowMate).toBe("/h/Stats");
  });

  it("does not count a one-sided pair, and keeps unpaired groups in their own zones", () => {
    const layout = buildLayout([
      tile("Loose"),
      groupTile("ga", [tile("A")], { zone: "left", pair: "gb" }),
      groupTile("gb", [tile("B")], { zone: "weird" }),
      groupTile("gc", [tile("C")], { zone: "right" }),
    ]);
    expect(layout.pairs).toEqual([]);
    expect(layout.zones).toEqual({ left: ["ga"], right: ["gc"], center: ["gb"] });
    expect(layout.loose.map((t) => t.name)).toEqual(["Loose"]);
  });
});

describe("rings and clusters", () => {
  it("puts three members on one ring and twelve on two rings of six, the second offset by half", () => {
    expect(ringLayout(3).rings).toHaveLength(1);
    expect(ringLayout(3).rings[0]).toMatchObject({ count: 3, offset: 0 });
    const twelve = ringLayout(12);
    expect(twelve.rings.map((r) => [r.count, r.offset])).toEqual([
      [6, 0],
      [6, 0.5],
    ]);
    expect(twelve.points).toHaveLength(12);
    expect(ringLayout(12)).toBe(twelve);
  });

  it.each([1, 2, 5, 10, 11, 30, 80])("keeps %i members at least one step apart", (n) => {
    const { points, scale } = ringLayout(n);
    expect(points).toHaveLength(n);
    if (scale < 3) {
      for (let i = 0; i < n; i++)
        for (let j = i + 1; j < n; j++)
          expect(
            Math.max(Math.abs(points[i].x - points[j].x), Math.abs(points[i].y - points[j].y)),
          ).toBeGreaterThanOrEqual(1);
    }
  });

  it("sizes a cluster of one at tile size 240", () => {
    // Step 240 + 22; one member straight above the hub at 1.1 steps (288.2).
    const geometry = clusterGeometry(1, 240);
    expect(geometry.width).toBe(632);
    expect(geometry.height).toBe(825);
    expect(geometry.places[0]).toEqual({ x: 196, y: 16 });
    expect(geometry.hubWidth).toBe(328);
    expect(clusterGeometry(0, 240)).toMatchObject({ places: [], hubWidth: 160 });
  });
});

describe("mode and fitting", () => {
  const base = {
    width: 900,
    height: 1200,
    leftWidth: 300,
    rightWidth: 300,
    leftEmpty: false,
    rightEmpty: false,
    forced: "wide" as const,
  };

  it.each([
    ["no side zones", { ...base, leftEmpty: true, rightEmpty: true }, "plain"],
    [
      "a landscape container takes the forced mode",
      { ...base, width: 1300, height: 800, forced: "medium" as const },
      "medium",
    ],
    ["room for both sides and the middle", { ...base, width: 1300 }, "wide"],
    ["room for both sides only", { ...base, width: 700 }, "medium"],
    ["too narrow for both sides", { ...base, width: 600 }, "narrow"],
  ])("%s", (_, input, mode) => {
    expect(layoutMode(input)).toBe(mode);
  });

  it("gives the middle column at least 300 pixels and up to three tiles", () => {
    expect(middleWidth(240, 1, [])).toBe(300);
    expect(middleWidth(240, 5, [])).toBe(3 * 240 + 2 * 22);
    expect(middleWidth(240, 0, [820])).toBe(820);
  });

  const measure: FitMeasure = {
    key: "k",
    base: 240,
    mode: "wide",
    containerWidth: 1600,
    containerHeight: 800,
    contentHeight: 760,
    leftWidth: 400,
    rightWidth: 400,
    middleWidth: 300,
  };

  it("stops when the drawing fits, shrinks when it does not, and turns medium rather than tiny", () => {
    const start = { size: 240, forced: "wide" as const, key: "k" };
    expect(fitStep(start, measure)).toBe(start);
    expect(fitStep(start, { ...measure, contentHeight: 1160 })).toEqual({
      ...start,
      size: Math.floor(240 * (800 / 1200)) - 2,
    });
    expect(fitStep(start, { ...measure, contentHeight: 2960 })).toEqual({ ...start, forced: "medium", size: 240 });
    expect(fitStep(start, { ...measure, mode: "narrow", contentHeight: 9960 })).toEqual({ ...start, size: 48 });
  });

  it("starts again from the base size when the situation changes", () => {
    expect(fitStep({ size: 150, forced: "medium", key: "old" }, measure)).toEqual({
      size: 240,
      forced: "wide",
      key: "k",
    });
  });

  it("centres the grid in the window when there is room", () => {
    expect(topMargin(900, 500, 1000, 100)).toBe(150);
    expect(topMargin(900, 1200, 1000, 100)).toBe(0);
  });
});

describe("pointer targets", () => {
  it.each([
    [0.1, "before"],
    [0.29, "before"],
    [0.3, "into"],
    [0.5, "into"],
    [0.7, "into"],
    [0.71, "after"],
  ] as const)("at %d of a loose tile: %s", (fraction, side) => {
    expect(looseSide(fraction)).toBe(side);
  });

  it("compares targets by value", () => {
    expect(sameTarget({ kind: "tile", path: "/a", side: "into" }, { kind: "tile", path: "/a", side: "into" })).toBe(
      true,
    );
    expect(sameTarget({ kind: "tile", path: "/a", side: "into" }, { kind: "tile", path: "/a", side: "before" })).toBe(
      false,
    );
    expect(sameTarget(null, { kind: "loose" })).toBe(false);
  });
});

describe("Continue and date phrases", () => {
  it("takes the three newest notes of tiles that exist, each note once", () => {
    const tiles = [
      tile("Course"),
      tile("Gone", { missing: true }),
      groupTile("g", [tile("Inner"), tile("solo.note", { kind: "note", path: "/h/solo.note", name: "solo" })]),
    ];
    const recent = {
      "/h/Course": [
        { path: "/h/Course/a.note", title: "A", modified: 5 },
        { path: "/h/Course/b.note", title: "B", modified: 1 },
      ],
      "/h/Gone": [{ path: "/h/Gone/z.note", title: "Z", modified: 99 }],
      "/h/Inner": [
        { path: "/h/Course/a.note", title: "A", modified: 5 },
        { path: "/h/Inner/c.note", title: "", modified: 7 },
      ],
      "/h/solo.note": [{ path: "/h/solo.note", title: "Solo", modified: 6 }],
    };
    expect(continueEntries(tiles, recent)).toEqual([
      { path: "/h/Inner/c.note", title: "", modified: 7, notebookPath: "/h/Inner", notebookName: "Inner" },
      { path: "/h/solo.note", title: "Solo", modified: 6 },
      { path: "/h/Course/a.note", title: "A", modified: 5, notebookPath: "/h/Course", notebookName: "Course" },
    ]);
  });

  it.each([
    [new Date(2026, 2, 30, 8), "Yesterday"],
    [new Date(2026, 2, 23, 8), "Last week"],
    [new Date(2026, 2, 16, 8), "2 weeks ago"],
    [new Date(2026, 1, 19, 8), "Last month"],
    [new Date(2026, 3, 1, 8), ""],
  ])("on 31 March 2026 at noon, %s reads %j", (when, phrase) => {
    expect(relativeDate(when.getTime(), new Date(2026, 2, 31, 12))).toBe(phrase);
  });
});
