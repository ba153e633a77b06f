import { beforeEach, describe, expect, it } from "vitest";
import { cameraFor, cameraToSend, noteKey, noteToOpen, remember, resetRunMemory } from "./cameras";

beforeEach(() => resetRunMemory());

describe("a note's camera", () => {
  it("prefers the run memory, then the notebook's stored cams, ignoring a bad zoom", () => {
    const ui = {
      cams: { "Week 1": [10, 20, 2] as [number, number, number], Broken: [1, 2, 0] as [number, number, number] },
    };
    expect(cameraFor("/nb", "/nb/Week 1.note", ui)).toEqual({ x: 10, y: 20, z: 2 });
    expect(cameraFor("/nb", "/nb/Broken.note", ui)).toBeNull();
    remember("/nb", "/nb/Week 1.note", { x: 5, y: 6, z: 1.5 });
    expect(cameraFor("/nb", "/nb/Week 1.note", ui)).toEqual({ x: 5, y: 6, z: 1.5 });
    // Emptied when the notebook shows no note.
    remember("/nb", null, null);
    expect(cameraFor("/nb", "/nb/Week 1.note", ui)).toEqual({ x: 10, y: 20, z: 2 });
  });

  it("keys a note by its file name without a final .note in any case", () => {
    expect(noteKey("/a/b/Week 1.NOTE")).toBe("Week 1");
    expect(noteKey("/a/b/x.note.note")).toBe("x.note");
  });

  it("is written rounded, never within 1.5 s of loading, never twice unchanged", () => {
    const base = { notebook: "/nb", notePath: "/nb/A.note", cam: { x: 10.4, y: -3.6, z: 1.23456 }, loadedAt: 0 };
    expect(cameraToSend({ ...base, now: 1499 }, null)).toBeNull();
    const first = cameraToSend({ ...base, now: 1500 }, null);
    expect(first?.cam).toEqual([10, -4, 1.235]);
    expect(first?.key).toBe("A");
    expect(cameraToSend({ ...base, now: 9000 }, first!.signature)).toBeNull();
    expect(cameraToSend({ ...base, cam: { x: 11, y: -4, z: 1.235 }, now: 9000 }, first!.signature)).not.toBeNull();
    expect(cameraToSend({ ...base, cam: { x: NaN, y: 0, z: 1 }, now: 9000 }, null)).toBeNull();
    expect(cameraToSend({ ...base, notebook: null, now: 9000 }, null)).toBeNull();
  });
});

describe("the note a notebook opens with", () => {
  const note = (title: string) => ({
    path: `/nb/${title}.note`,
    title,
    display_title: title,
    created: "",
    modified: "",
    empty_named: false,
  });
  const sorted = [note("A"), note("B"), note("C")];

  it("takes last_note with its camera on the first visit, the first note when that one is gone", () => {
    expect(noteToOpen("/nb", sorted, { last_note: "B", cams: { B: [1, 2, 1] } }, null)).toEqual({
      note: sorted[1],
      cam: { x: 1, y: 2, z: 1 },
    });
    expect(noteToOpen("/nb", sorted, { last_note: "Deleted" }, null)).toEqual({ note: sorted[0], cam: null });
    expect(noteToOpen("/nb", [], {}, null)).toEqual({ note: null, cam: null });
  });

  it("reopens the note and camera left last in this run, whatever the UI state says", () => {
    remember("/nb", "/nb/C.note", { x: 7, y: 8, z: 2 });
    expect(noteToOpen("/nb", sorted, { last_note: "B" }, null)).toEqual({ note: sorted[2], cam: { x: 7, y: 8, z: 2 } });
    expect(noteToOpen("/nb", sorted, { last_note: "B" }, "/nb/A.note").note).toBe(sorted[0]);
  });
});
