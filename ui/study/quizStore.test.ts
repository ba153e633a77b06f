// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from "vitest";
import type { NotePayload } from "../app/api";
import {
  makeQuizRecord,
  mergeHistory,
  newQuizId,
  readBriefPrefs,
  readQuizPrefs,
  storeForNote,
  storeQuizRecord,
  type QuizRecord,
} from "./quizStore";

const report = { reviews: [{ id: "1", mark: "correct" as const, note: "" }], recap: "", focus: [] };
const record = (id: string): QuizRecord => ({
  ...makeQuizRecord({ host: "claude", kind: "mixed", scope: "note", notes: ["N"], cards: [], answers: {}, report }),
  id,
});

function payload(path: string, history?: unknown, readOnly = false): NotePayload {
  return {
    path,
    title: "t",
    display_title: "",
    empty_named: false,
    created: "",
    modified: "",
    doc: { canvas: (history === undefined ? { objects: [] } : { objects: [], quizHistory: history }) as never },
    read_only: readOnly,
  };
}

/** A note store on disk: paths to payloads; saves are recorded. */
function fakeNotes(notes: NotePayload[]) {
  const disk = new Map(notes.map((n) => [n.path, n]));
  const saved: NotePayload[] = [];
  return {
    disk,
    saved,
    access: {
      loadNote: async (path: string) => {
        const n = disk.get(path);
        if (!n) throw new Error("missing");
        return n;
      },
      saveNote: async (n: NotePayload) => {
        saved.push(n);
        disk.set(n.path, n);
      },
    },
  };
}

const historyOf = (n: NotePayload | undefined) => (n?.doc.canvas as { quizHistory?: QuizRecord[] }).quizHistory;

describe("merging a note's history", () => {
  it("keeps the last 30, replaces by id and drops invalid entries", () => {
    const thirty = Array.from({ length: 30 }, (_, i) => record("q_" + i));
    const merged = mergeHistory([...thirty, "junk", { cards: [] }, null], record("q_new"));
    expect(merged).toHaveLength(30);
    expect(merged[0].id).toBe("q_1");
    expect(merged.at(-1)!.id).toBe("q_new");

    const replaced = mergeHistory([record("a"), record("b")], { ...record("a"), count: 9 });
    expect(replaced.map((r) => [r.id, r.count])).toEqual([
      ["b", 0],
      ["a", 9],
    ]);
  });

  it("makes ids of q_ and 16 hex digits", () => {
    expect(newQuizId()).toMatch(/^q_[0-9a-f]{16}$/);
    expect(newQuizId(() => "ABCDEF01-2345-6789-abcd-ef0123456789")).toBe("q_abcdef0123456789");
  });
});

describe("storing a record on notes", () => {
  let notes: ReturnType<typeof fakeNotes>;
  beforeEach(() => {
    notes = fakeNotes([
      payload("/n/A.note"),
      payload("/n/a.note", [record("old"), "junk"]),
      payload("/n/ro.note", [], true),
    ]);
  });

  it("stores on notes differing only in case, skips read-only, blank, repeated and missing ones", async () => {
    const r = record("q_1");
    const count = await storeQuizRecord(
      ["/n/A.note", "/n/a.note", " ", "/n/A.note", "/n/ro.note", "/n/gone.note"],
      r,
      notes.access,
      null,
    );
    expect(count).toBe(2);
    expect(historyOf(notes.disk.get("/n/A.note"))!.map((x) => x.id)).toEqual(["q_1"]);
    expect(historyOf(notes.disk.get("/n/a.note"))!.map((x) => x.id)).toEqual(["old", "q_1"]);
    expect(notes.saved.map((n) => n.path)).toEqual(["/n/A.note", "/n/a.note"]);
  });

  it("hands the open note's record to its store's write, and a read-only open note takes nothing", async () => {
    let open = payload("/n/A.note", [record("x")]);
    const store = storeForNote(open, (fn) => (open = fn(open)));
    expect(await storeQuizRecord(["/n/A.note"], record("q_2"), notes.access, store)).toBe(1);
    expect(historyOf(open)!.map((x) => x.id)).toEqual(["x", "q_2"]);
    expect(notes.saved).toEqual([]);

    let ro = payload("/n/ro.note", [record("x")], true);
    const roStore = storeForNote(ro, (fn) => (ro = fn(ro)));
    expect(await storeQuizRecord(["/n/ro.note"], record("q_3"), notes.access, roStore)).toBe(0);
    expect(historyOf(ro)!.map((x) => x.id)).toEqual(["x"]);
  });

  it("removing the last record deletes the member", () => {
    let open = payload("/n/A.note", [record("x"), 5]);
    const store = storeForNote(open, (fn) => (open = fn(open)));
    expect(store.history.map((r) => r.id)).toEqual(["x"]);
    expect(store.title).toBe("t");
    store.write(null, "x");
    expect("quizHistory" in (open.doc.canvas as object)).toBe(false);
  });
});

describe("remembered choices", () => {
  it.each([
    [
      { count: 7, kind: "x", chat: "true" },
      { count: 10, kind: "mixed", scope: "note", chat: false },
    ],
    [
      { count: 15, kind: "why", scope: "area", chat: true },
      { count: 15, kind: "why", scope: "area", chat: true },
    ],
    [
      { count: 5, kind: "problems", scope: "notes" },
      { count: 5, kind: "problems", scope: "notes", chat: false },
    ],
    [null, { count: 10, kind: "mixed", scope: "note", chat: false }],
  ])("quiz prefs %j", (stored, want) => expect(readQuizPrefs(stored)).toEqual(want));

  it("reads the stored quiz prefs text from local storage", () => {
    localStorage.setItem("tn.quiz.prefs", '{"count":7,"kind":"x","chat":"true"}');
    expect(readQuizPrefs()).toEqual({ count: 10, kind: "mixed", scope: "note", chat: false });
    localStorage.setItem("tn.quiz.prefs", "{not json");
    expect(readQuizPrefs().count).toBe(10);
  });

  it.each([
    [
      { task: "quiz", depth: "full", lane: "gemini" },
      { task: "quiz", depth: "full", lane: "gemini" },
    ],
    [
      { task: "poem", depth: 3, lane: "ChatGPT" },
      { task: "sheet", depth: "study", lane: "claude" },
    ],
  ])("brief prefs %j", (stored, want) => expect(readBriefPrefs(stored)).toEqual(want));
});
