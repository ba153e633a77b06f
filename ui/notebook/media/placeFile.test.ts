import { describe, expect, it } from "vitest";
import type { NotePayload } from "../../editor/model";
import { decidePlaceFile } from "./placeFile";

const note = (path: string, keys: string[]): NotePayload => ({
  path,
  title: "",
  display_title: "",
  empty_named: false,
  created: "",
  modified: "",
  doc: {
    canvas: {
      objects: keys.map((k, i) => ({
        id: `f_${i}`,
        type: "file",
        x: 0,
        y: 0,
        z: 1,
        media: k,
        name: "a",
        width: 184,
        height: 52,
      })),
    },
  },
});
const file = { key: "media/abc.sh", mime: "text/x-sh", size: 3 };

describe("a file handed to a note", () => {
  it.each([
    ["no note open", null, "booting", false, false],
    ["another note open", { note: note("/n/B.note", []), readOnly: false, dirty: false }, "other", false, false],
    [
      "the path differs only in case",
      { note: note("/n/a.note", []), readOnly: false, dirty: false },
      "other",
      false,
      false,
    ],
    ["read-only note", { note: note("/n/A.note", []), readOnly: true, dirty: true }, "booting", false, false],
    [
      "already there, clean",
      { note: note("/n/A.note", [file.key]), readOnly: false, dirty: false },
      "saved",
      false,
      false,
    ],
    [
      "already there, dirty",
      { note: note("/n/A.note", [file.key]), readOnly: false, dirty: true },
      "booting",
      false,
      true,
    ],
    ["not there", { note: note("/n/A.note", []), readOnly: false, dirty: false }, "booting", true, true],
  ] as const)("%s", (_, open, answer, place, save) => {
    expect(decidePlaceFile({ file, notePath: "/n/A.note" }, open)).toEqual({ answer, place, save });
  });
});
