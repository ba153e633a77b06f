import { describe, expect, it } from "vitest";
import type { HomeTile } from "../app/api/records";
import {
  bestMatch,
  cleanedName,
  collectNotebookNames,
  compatible,
  type Course,
  isConfident,
  displayName,
  notebookNameOf,
  orderCourses,
  pickCourse,
  score,
  shownName,
  words,
} from "./courseMatch";

const course = (id: number, fullname: string, shortname = ""): Course => ({
  id,
  fullname,
  shortname,
  viewurl: `https://moodle.uni.test/course/view.php?id=${id}`,
  current: false,
});

describe("words and scores", () => {
  it("reduces names to canonical words", () => {
    expect(words("Technische Mechanik 1 (WS 23/24)")).toEqual({ names: ["mechanics"], numbers: ["1", "23", "24"] });
    expect(words("CAD & Technical Drawing SoSe2024")).toEqual({ names: ["caddrawing"], numbers: [] });
    expect(words("Übung zu Höhere Mathematik II")).toEqual({ names: ["advanced", "math"], numbers: ["2"] });
  });

  it("scores a name against course labels", () => {
    expect(score("Mechanics 1", "Technische Mechanik 1 (WS 23/24)")).toBeCloseTo(0.95, 9);
    expect(compatible("Mechanics 1", "Technische Mechanik 1 (WS 23/24)")).toBe(true);
    expect(score("Mechanics 1", "Technische Mechanik 2")).toBeCloseTo(0.35, 9);
    expect(compatible("Mechanics 1", "Technische Mechanik 2")).toBe(false);
    expect(score("Advanced Math", "Höhere Mathematik")).toBeCloseTo(0.85, 9);
    expect(score("Physics", "Mathematik")).toBe(0);
    expect(score("1", "Mathematik 1")).toBe(0);
  });

  it("is confident only with a clear lead", () => {
    const a = { label: "a", item: 1 };
    expect(bestMatch("   ", [a])).toBeNull();
    expect(bestMatch("Mechanics", [])).toBeNull();
    const m = bestMatch("Materials Science", [
      { label: "Werkstoffkunde 1", item: 1 },
      { label: "Materials Lab", item: 2 },
    ]);
    expect(m?.best).toBe(1);
    expect(m?.confident).toBe(false);
  });
});

describe("picking the course", () => {
  const fresh = { wantAutoPick: true, storedId: null, picked: false, compared: false };

  it("asks when the best leads the runner-up by less than 0.15", () => {
    expect(isConfident(0.9, 0.8, true)).toBe(false);
    expect(isConfident(0.95, 0.8, true)).toBe(true);
    expect(isConfident(0.95, 0.8, false)).toBe(false);
    expect(isConfident(0.45, 0, true)).toBe(false);
    // 1.0 against 0.95: the two-word name hits both, in a row only in the first.
    const courses = [course(1, "Höhere Mathematik 1"), course(2, "Advanced Extra Math 1")];
    expect(courses.map((c) => score("Advanced Math 1", courseLabel(c)))).toEqual([1, 0.95]);
    const decision = pickCourse(fresh, "Advanced Math 1", courses);
    expect(decision.action).toBe("none");
    expect(decision.status).toBe("Pick the course for “Advanced Math 1”.");
    expect(decision.state).toMatchObject({ picked: true, wantAutoPick: false });
  });

  it("takes a clear match, and replaces a stored course that does not fit", () => {
    const courses = [course(5, "Technische Mechanik 1 (WS 23/24)"), course(6, "Elektrotechnik 1")];
    const decision = pickCourse(fresh, "Mechanics 1", courses);
    expect([decision.action, decision.course?.id, decision.status]).toEqual([
      "pick",
      5,
      "Opening Technische Mechanik 1 (WS 23/24)",
    ]);
    const stored = { ...fresh, wantAutoPick: false, storedId: 6 };
    expect(pickCourse(stored, "Mechanics 1", courses).course?.id).toBe(5);
    const again = pickCourse({ ...stored, compared: true }, "Mechanics 1", courses);
    expect([again.action, again.course?.id]).toEqual(["select", 6]);
  });

  it("orders courses by fit, then by name", () => {
    const courses = [course(3, "Zeichnen"), course(0, "Mechanik"), course(2, "Analysis"), course(4, "Mechanik 1")];
    expect(orderCourses(courses, "Mechanics 1", "de").map((c) => c.id)).toEqual([4, 2, 3]);
  });
});

const courseLabel = (c: Course) => [c.fullname, c.shortname].filter((p) => p !== "").join(" ");

describe("course names", () => {
  it.each([
    ["Übung zu Höhere Mathematik II", "zu Höhere Mathematik 2 – Exercise"],
    ["Technische Mechanik 1 (WS 23/24)", "Mechanics 1"],
    ["CAD/TD Grundlagen", "CAD & Technical Drawing"],
    ["Mathe Vorkurs precourse 2024", "Math Precourse"],
    ["Tutorium Physik I WiSe 2023/24 [123456]", "Physik 1 – Tutorial"],
    ["Vorlesung 2024", "Vorlesung 2024"],
  ])("%s shows as %s", (fullname, shown) => {
    expect(displayName({ fullname, shortname: "" }, [])).toBe(shown);
  });

  it("prefers the linked notebook's name when it fits", () => {
    const names = { names: ["Mechanik"], byCourse: new Map([[5, "Mechanik"]]) };
    expect(shownName(course(5, "Technische Mechanik 1"), names, null)).toBe("Mechanik");
    expect(shownName(course(5, "Elektrotechnik"), names, null)).toBe("Electrical Engineering 1");
    expect(shownName(course(5, "Elektrotechnik"), names, { name: "Electrical", courseId: 5 })).toBe("Electrical");
    expect(cleanedName("(WS 23/24)")).toBe("(WS 23/24)");
  });

  it("names notebooks after their folder under lectures", async () => {
    expect(notebookNameOf({ path: "/n/lectures/Materials Science/", name: "x" })).toBe("Materials Science");
    expect(notebookNameOf({ path: "C:\\u\\LECTURES\\Mechanik\\\\", name: "x" })).toBe("Mechanik");
    expect(notebookNameOf({ path: "/n/other", name: " Own " })).toBe("Own");
    const tile = (path: string, extra: Partial<HomeTile> = {}) =>
      ({ kind: "notebook", path, name: "", missing: false, group_items: null, ...extra }) as HomeTile;
    const tiles = [
      tile("/n/lectures/Materials Science/"),
      {
        ...tile(""),
        kind: "group",
        group_items: [tile("/n/lectures/Mechanik"), tile("/n/lectures/Gone", { missing: true })],
      },
      tile("/m/lectures/Mechanik"),
    ];
    const ids: Record<string, number | null> = { "/n/lectures/Mechanik": 7, "/m/lectures/Mechanik": 7 };
    const got = await collectNotebookNames(
      () => Promise.resolve(tiles),
      (path) =>
        path.includes("Materials") ? Promise.reject(new Error("no file")) : Promise.resolve(ids[path] ?? null),
    );
    expect(got.names).toEqual(["Materials Science", "Mechanik"]);
    expect([...got.byCourse]).toEqual([[7, "Mechanik"]]);
    const none = await collectNotebookNames(
      () => Promise.reject(new Error("x")),
      () => Promise.resolve(1),
    );
    expect(none.names).toEqual([]);
  });
});
