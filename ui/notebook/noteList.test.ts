import { describe, expect, it } from "vitest";
import type { NoteSummary } from "../app/api";
import {
  createdTime,
  filterNotes,
  listRows,
  moveSeparator,
  neighbourAfterDelete,
  newSeparatorId,
  normaliseSeparators,
  sortNotes,
  storedList,
  withList,
  type Row,
} from "./noteList";

function n(title: string, created = "2026-01-01T00:00:00.000Z", display = title): NoteSummary {
  return { path: `/nb/${title}.note`, title, display_title: display, created, modified: created, empty_named: false };
}

const titles = (list: readonly NoteSummary[]) => list.map((x) => x.title);
const shape = (rows: readonly Row[]) => rows.map((r) => (r.kind === "note" ? r.note.title : `[${r.sep.id}]`));

describe("sorting", () => {
  it("orders names naturally, ignoring case and accents", () => {
    const notes = [n("Lecture 10"), n("lecture 2"), n("Ábra"), n("Lecture 1")];
    expect(titles(sortNotes(notes, "name"))).toEqual(["Ábra", "Lecture 1", "lecture 2", "Lecture 10"]);
    expect(titles(sortNotes(notes, "name_desc"))).toEqual(["Lecture 10", "lecture 2", "Lecture 1", "Ábra"]);
  });

  it("orders by creation, newest first for created_desc, ties by name, bad times as 0", () => {
    const notes = [
      n("b", "2026-03-01T10:00:00.123456Z"),
      n("a", "2026-03-01T10:00:00.123Z"),
      n("old", "garbage"),
      n("new", "2026-04-01T00:00:00.000Z"),
    ];
    expect(titles(sortNotes(notes, "created"))).toEqual(["old", "a", "b", "new"]);
    expect(titles(sortNotes(notes, "created_desc"))).toEqual(["new", "a", "b", "old"]);
    expect(createdTime("2026-03-01T10:00:00.123456Z")).toBe(Date.parse("2026-03-01T10:00:00.123Z"));
  });
});

describe("separators", () => {
  const notes = sortNotes([n("Lecture"), n("Lecture 2"), n("Zeta")], "name");

  it("gives an entry without id a legacy id that the next write keeps", () => {
    const stored = {
      name: [{ after: "Lecture", title: "part one" }],
      created: [{ after: "Zeta", id: "sep-x-abcd", title: "C" }],
    };
    const seps = normaliseSeparators(storedList(stored, "name"));
    expect(seps).toEqual([{ after: "Lecture", id: "legacy-0-Lecture", title: "PART ONE" }]);
    const written = withList(stored, "name", seps) as Record<string, unknown>;
    expect(written.name).toEqual([{ after: "Lecture", id: "legacy-0-Lecture", title: "PART ONE" }]);
    // The other orders' lists are written untouched, absent ones as empty lists.
    expect(written.created).toEqual(stored.created);
    expect(written.name_desc).toEqual([]);
  });

  it("shows separators of the current order only, under their note, and a stray one at the top", () => {
    const stored = {
      name: [
        { after: "Lecture 2", id: "s1", title: "" },
        { after: "Deleted note", id: "s2", title: "OLD" },
        { after: "", id: "s3", title: "TOP" },
      ],
      created: [{ after: "Lecture", id: "c1", title: "" }],
    };
    expect(shape(listRows(notes, normaliseSeparators(storedList(stored, "name"))))).toEqual([
      "[s2]",
      "[s3]",
      "Lecture",
      "Lecture 2",
      "[s1]",
      "Zeta",
    ]);
    expect(shape(listRows(notes, normaliseSeparators(storedList(stored, "created_desc"))))).toEqual([
      "Lecture",
      "Lecture 2",
      "Zeta",
    ]);
  });

  it("reads a separators record given by position", () => {
    const stored = [[["Zeta", "p1", "x"]], [], [], []];
    expect(normaliseSeparators(storedList(stored, "name"))).toEqual([{ after: "Zeta", id: "p1", title: "X" }]);
  });

  it("makes ids of the form sep-<time>-<four characters>", () => {
    for (let i = 0; i < 50; i++) expect(newSeparatorId()).toMatch(/^sep-[0-9a-z]+-[0-9a-z]{4}$/);
    expect(newSeparatorId(36 ** 3, () => 0.999)).toBe("sep-1000-zzzz");
  });

  it("recomputes every after from the note above when one is moved", () => {
    const seps = normaliseSeparators([
      { after: "", id: "top" },
      { after: "Lecture 2", id: "mid" },
    ]);
    const rows = listRows(notes, seps); // [top] Lecture, Lecture 2, [mid], Zeta
    // The top separator dragged onto "Zeta": lands before it, after [mid].
    expect(moveSeparator(rows, 0, 4)).toEqual([
      { after: "Lecture 2", id: "mid", title: "" },
      { after: "Lecture 2", id: "top", title: "" },
    ]);
    // [mid] dragged to the very top.
    expect(moveSeparator(rows, 3, 0).map((s) => [s.id, s.after])).toEqual([
      ["mid", ""],
      ["top", ""],
    ]);
    // Past the end is clamped to the last place.
    expect(moveSeparator(rows, 0, 99).map((s) => [s.id, s.after])).toEqual([
      ["mid", "Lecture 2"],
      ["top", "Zeta"],
    ]);
  });
});

describe("filter and delete", () => {
  it("matches title, file name or date; empty display titles read Untitled", () => {
    const notes = [n("Week 1"), n("Untitled 3", "2026-01-01T00:00:00.000Z", ""), n("Physics")];
    expect(titles(filterNotes(notes, "  WEEK "))).toEqual(["Week 1"]);
    expect(titles(filterNotes(notes, "untitled"))).toEqual(["Untitled 3"]);
    expect(titles(filterNotes(notes, "2026", () => "2026.01.01."))).toHaveLength(3);
    expect(filterNotes(notes, "nothing here")).toEqual([]);
  });

  it("opens the next note after a delete, else the one before, else none", () => {
    const notes = [n("a"), n("b"), n("c")];
    expect(neighbourAfterDelete(notes, "/nb/b.note")?.title).toBe("c");
    expect(neighbourAfterDelete(notes, "/nb/c.note")?.title).toBe("b");
    expect(neighbourAfterDelete([n("a")], "/nb/a.note")).toBeNull();
  });
});
