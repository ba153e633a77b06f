import { describe, expect, it } from "vitest";
import type { HomeItem } from "../app/api";
import {
  moveGroup,
  moveTile,
  newGroupId,
  newGroupName,
  pairGroups,
  renameGroup,
  rotateGroup,
  toggleFold,
  ungroup,
  unpairGroup,
  type EditEnv,
  type GroupItem,
} from "./homeEdits";

const env: EditEnv = { now: () => 0x18e2a3b4c5d, random: () => 0.5, nameOf: () => undefined };

const nb = (name: string): HomeItem => ({ kind: "notebook", path: `/h/${name}` });
const note = (name: string): HomeItem => ({ kind: "note", path: `/h/${name}.note` });
const group = (id: string, items: HomeItem[], extra: Partial<GroupItem> = {}): GroupItem => ({
  kind: "group",
  id,
  name: id.toUpperCase(),
  items,
  ...extra,
});
const names = (g: HomeItem) => (g as GroupItem).items.map((i) => ("path" in i ? i.path.slice(3) : i.name));

/** Rows of a pair as "left|right" texts, "-" for an empty place. */
function rows(left: GroupItem, right: GroupItem): string[] {
  const side = (g: GroupItem) => {
    const gaps = new Set(g.gaps ?? []);
    const out: string[] = [];
    let next = 0;
    for (let p = 0; next < g.items.length; p++) {
      const item = gaps.has(p) ? null : g.items[next++];
      out.push(item && "path" in item ? item.path.slice(3) : "-");
    }
    return out;
  };
  const l = side(left);
  const r = side(right);
  return Array.from({ length: Math.max(l.length, r.length) }, (_, i) => `${l[i] ?? "-"}|${r[i] ?? "-"}`);
}

function paired(): HomeItem[] {
  return [
    group("ga", [nb("A0"), nb("A1"), nb("A2")], { pair: "gb", zone: "left", gaps: [] }),
    group("gb", [nb("B0"), nb("B1"), nb("B2")], { pair: "ga", zone: "right", gaps: [] }),
  ];
}

describe("moving a tile", () => {
  it("drops a loose note into a loose notebook as a new middle group at the notebook's place", () => {
    const items: HomeItem[] = [
      nb("First"),
      { kind: "notebook", path: "/c/Lecture" },
      { kind: "note", path: "/c/x.note" },
    ];
    expect(moveTile(items, "/c/x.note", { kind: "tile", path: "/c/Lecture", side: "into" }, env)).toBe(true);
    expect(items).toHaveLength(2);
    expect(items[1]).toEqual({
      kind: "group",
      id: expect.stringMatching(/^g[0-9a-f]+$/),
      name: "Lecture · x",
      items: [
        { kind: "notebook", path: "/c/Lecture" },
        { kind: "note", path: "/c/x.note" },
      ],
      zone: "center",
    });
  });

  it("names the new group after the tiles on screen when they are known", () => {
    const items: HomeItem[] = [nb("a"), note("b")];
    const named = {
      ...env,
      nameOf: (p: string) => (p === "/h/a" ? "Calculus with a very long folder name" : undefined),
    };
    moveTile(items, "/h/b.note", { kind: "tile", path: "/h/a", side: "into" }, named);
    expect((items[0] as GroupItem).name).toBe("Calculus with a very long folder …");
    expect(Array.from((items[0] as GroupItem).name)).toHaveLength(34);
  });

  it.each([
    ["before", ["A", "C", "B"]],
    ["after", ["A", "B", "C"]],
  ] as const)("places a loose tile %s another", (side, order) => {
    const items = [nb("A"), nb("B"), nb("C")];
    const changed = moveTile(items, "/h/C", { kind: "tile", path: "/h/B", side }, env);
    expect(items.map((i) => ("path" in i ? i.path.slice(3) : ""))).toEqual(order);
    // Moving C right after B, where it already was, still reports a change:
    // the edit does not compare lists, the screen saves what it gets.
    expect(changed).toBe(true);
  });

  it("swaps whole rows of a pair when a tile moves from row 0 to row 2", () => {
    const items = paired();
    expect(moveTile(items, "/h/A0", { kind: "tile", path: "/h/A2", side: "into" }, env)).toBe(true);
    expect(rows(items[0] as GroupItem, items[1] as GroupItem)).toEqual(["A2|B2", "A1|B1", "A0|B0"]);
  });

  it("moves a tile dropped on the partner's row 1 to row 1 of its own column", () => {
    const items = paired();
    moveTile(items, "/h/A0", { kind: "tile", path: "/h/B1", side: "into" }, env);
    expect(rows(items[0] as GroupItem, items[1] as GroupItem)).toEqual(["A1|B0", "A0|B1", "A2|B2"]);
  });

  it("takes an empty place of a paired group, and pushes the partner down when the place is taken", () => {
    const items: HomeItem[] = [
      group("ga", [nb("A0"), nb("A2")], { pair: "gb", zone: "left", gaps: [1] }),
      group("gb", [nb("B0"), nb("B1"), nb("B2")], { pair: "ga", zone: "right", gaps: [] }),
      nb("X"),
      nb("Y"),
    ];
    moveTile(items, "/h/X", { kind: "place", group: "ga", place: 1 }, env);
    expect(rows(items[0] as GroupItem, items[1] as GroupItem)).toEqual(["A0|B0", "X|B1", "A2|B2"]);
    moveTile(items, "/h/Y", { kind: "tile", path: "/h/X", side: "into" }, env);
    expect(rows(items[0] as GroupItem, items[1] as GroupItem)).toEqual(["A0|B0", "Y|-", "X|B1", "A2|B2"]);
  });

  it("moves forward past the target and backward before it in an unpaired group", () => {
    const items: HomeItem[] = [group("g", [nb("A"), nb("B"), nb("C"), nb("D")], { gaps: [2] })];
    moveTile(items, "/h/A", { kind: "tile", path: "/h/C", side: "into" }, env);
    expect(names(items[0])).toEqual(["B", "C", "A", "D"]);
    expect(items[0]).not.toHaveProperty("gaps");
    moveTile(items, "/h/D", { kind: "tile", path: "/h/B", side: "into" }, env);
    expect(names(items[0])).toEqual(["D", "B", "C", "A"]);
  });

  it("drops the emptied group after its last item goes to open space, and clears its partner's pair", () => {
    const items: HomeItem[] = [
      nb("L"),
      group("ga", [nb("A0")], { pair: "gb", zone: "left", gaps: [] }),
      group("gb", [nb("B0"), nb("B1")], { pair: "ga", zone: "right", gaps: [] }),
    ];
    expect(moveTile(items, "/h/A0", { kind: "loose" }, env)).toBe(true);
    expect(items.map((i) => ("path" in i ? i.path : i.id))).toEqual(["/h/L", "/h/A0", "gb"]);
    expect(items[2]).not.toHaveProperty("pair");
    expect(items[2]).not.toHaveProperty("gaps");
  });

  it.each([
    ["a loose tile dropped on open space", [nb("A")], "/h/A", { kind: "loose" } as const],
    ["a tile dropped on itself", [nb("A"), nb("B")], "/h/A", { kind: "tile", path: "/h/A", side: "into" } as const],
    [
      "a tile dropped on its own group",
      [group("g", [nb("A"), nb("B")])],
      "/h/A",
      { kind: "group", group: "g" } as const,
    ],
    ["a tile dropped on its partner group", paired(), "/h/A0", { kind: "group", group: "gb" } as const],
    ["a path that is not on Home", [nb("A")], "/h/Z", { kind: "tile", path: "/h/A", side: "before" } as const],
    ["a group key that is gone", [nb("A")], "/h/A", { kind: "group", group: "nope" } as const],
  ])("leaves the list untouched for %s", (_, items, path, target) => {
    const before = structuredClone(items);
    expect(moveTile(items, path, target, env)).toBe(false);
    expect(items).toEqual(before);
  });

  it("keeps a nested group when its paired parent is lined up again", () => {
    const inner: GroupItem = { kind: "group", name: "Inner", items: [nb("I")] };
    const items: HomeItem[] = [
      group("ga", [nb("A0"), inner], { pair: "gb", zone: "left" }),
      group("gb", [nb("B0")], { pair: "ga", zone: "right" }),
      nb("X"),
    ];
    moveTile(items, "/h/X", { kind: "group", group: "gb" }, env);
    expect((items[0] as GroupItem).items).toContainEqual(inner);
  });
});

describe("pairing", () => {
  it("lines companions up by name and gives both groups gaps; unpairing takes them away", () => {
    const items: HomeItem[] = [
      { kind: "group", id: "g1", name: "Lectures", items: [nb("Algebra"), nb("Stats")] },
      { kind: "group", id: "g2", name: "Exercises", items: [nb("Stats – Tutorial"), nb("Algebra - Exercises")] },
    ];
    expect(pairGroups(items, "g1", "g2", env)).toBe(true);
    const [left, right] = items as GroupItem[];
    expect(rows(left, right)).toEqual(["Algebra|Algebra - Exercises", "Stats|Stats – Tutorial"]);
    expect(left).toMatchObject({ pair: "g2", zone: "left", gaps: [], collapsed: false });
    expect(right).toMatchObject({ pair: "g1", zone: "right", gaps: [], collapsed: false });

    expect(unpairGroup(items, "g2", env)).toBe(true);
    for (const g of items) {
      expect(g).not.toHaveProperty("pair");
      expect(g).not.toHaveProperty("gaps");
    }
  });

  it("breaks the old pairs of both groups and keeps a right-zone group on the right", () => {
    const items: HomeItem[] = [
      group("ga", [nb("A")], { pair: "gb", zone: "right" }),
      group("gb", [nb("B")], { pair: "ga", zone: "left" }),
      group("gc", [nb("C")], { collapsed: true }),
    ];
    pairGroups(items, "ga", "gc", env);
    expect(items[0]).toMatchObject({ pair: "gc", zone: "right" });
    expect(items[1]).not.toHaveProperty("pair");
    expect(items[2]).toMatchObject({ pair: "ga", zone: "left", collapsed: false });
  });

  it("does nothing for itself or an unknown group", () => {
    const items: HomeItem[] = [group("ga", [nb("A")])];
    expect(pairGroups(items, "ga", "ga", env)).toBe(false);
    expect(pairGroups(items, "ga", "zz", env)).toBe(false);
  });
});

describe("moving a group", () => {
  it("keeps a paired group on its side when sent to the middle, and swaps sides when sent across", () => {
    const items: HomeItem[] = [group("gx", [nb("X")]), ...paired()];
    expect(moveGroup(items, "gb", "center", null)).toBe(true);
    expect(items.map((g) => [(g as GroupItem).id, (g as GroupItem).zone])).toEqual([
      ["gx", undefined],
      ["gb", "right"],
      ["ga", "left"],
    ]);
    // The left one of the pair is the one that moves in the list.
    moveGroup(items, "ga", "right", "gx");
    expect(items.map((g) => [(g as GroupItem).id, (g as GroupItem).zone])).toEqual([
      ["gb", "left"],
      ["gx", undefined],
      ["ga", "right"],
    ]);
  });

  it("puts an unpaired group before the left group of the pair it is dropped before", () => {
    const items: HomeItem[] = [...paired(), group("gx", [nb("X")])];
    moveGroup(items, "gx", "left", "gb");
    expect(items.map((g) => (g as GroupItem).id)).toEqual(["gx", "ga", "gb"]);
    expect(items[0]).toMatchObject({ zone: "left" });
  });
});

describe("group edits", () => {
  it("folds a group together with its partner", () => {
    const items = paired();
    toggleFold(items, "gb", env);
    expect(items.map((g) => (g as GroupItem).collapsed)).toEqual([true, true]);
    toggleFold(items, "ga", env);
    expect(items.map((g) => (g as GroupItem).collapsed)).toEqual([false, false]);
  });

  it("rotates an unpaired group's items, and both columns of a pair together", () => {
    const single: HomeItem[] = [group("g", [nb("A"), nb("B"), nb("C")])];
    rotateGroup(single, "g", 1, env);
    expect(names(single[0])).toEqual(["C", "A", "B"]);
    rotateGroup(single, "g", -1, env);
    expect(names(single[0])).toEqual(["A", "B", "C"]);

    const items = paired();
    rotateGroup(items, "ga", -1, env);
    expect(rows(items[0] as GroupItem, items[1] as GroupItem)).toEqual(["A1|B1", "A2|B2", "A0|B0"]);
  });

  it("ungroups in place and frees the partner", () => {
    const items: HomeItem[] = [nb("L"), ...paired()];
    ungroup(items, "ga", env);
    expect(items.map((i) => ("path" in i ? i.path.slice(3) : (i as GroupItem).id))).toEqual([
      "L",
      "A0",
      "A1",
      "A2",
      "gb",
    ]);
    expect(items[4]).not.toHaveProperty("pair");
    expect(items[4]).not.toHaveProperty("gaps");
  });

  it("renames to the trimmed text, and a blank text is no change", () => {
    const items: HomeItem[] = [group("g", [nb("A")])];
    expect(renameGroup(items, "g", "  ", env)).toBe(false);
    expect((items[0] as GroupItem).name).toBe("G");
    expect(renameGroup(items, "g", "  Physics ", env)).toBe(true);
    expect((items[0] as GroupItem).name).toBe("Physics");
  });

  it("finds a group without an id by its name", () => {
    const items: HomeItem[] = [{ kind: "group", name: "Old", items: [nb("A")] }];
    expect(renameGroup(items, "group:Old", "New", env)).toBe(true);
    expect(renameGroup(items, "group:Old", "Newer", env)).toBe(false);
  });
});

describe("new group ids and names", () => {
  it.each([
    [0x18e2a3b4c5d, 0.5, "g18e2a3b4c5d8"],
    [255, 0.123456789, "gff1f9a"],
    [255, 0, "gff"],
  ])("time %i and random %d give %s", (now, random, id) => {
    expect(newGroupId({ ...env, now: () => now, random: () => random })).toBe(id);
  });

  it.each([
    ["A", "B", "A · B"],
    ["  ", "x", "Note · x"],
    // 36 characters stay; 37 become 33 and an ellipsis.
    ["Introduction to Algorithms", "Lect 12", "Introduction to Algorithms · Lect 12"],
    ["Introduction to Algorithms", "Lect 123", "Introduction to Algorithms · Lect…"],
  ])("%j and %j make %j", (a, b, name) => {
    expect(newGroupName(a, b)).toBe(name);
  });
});
