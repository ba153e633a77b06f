import { describe, expect, it } from "vitest";
import { errorText } from "./errors";
import { fileName, joinPath, parentFolder } from "./paths";

describe("paths", () => {
  it.each<[string, string | null, string]>([
    ["/n/Maths/x.note", "/n/Maths", "x.note"],
    ["/a.note", "/", "a.note"],
    ["/n/Maths///", "/n", "Maths"],
    // A backslash belongs to the Linux file name.
    ["/n/a\\b.note", "/n", "a\\b.note"],
    ["C:\\Notes", null, "C:\\Notes"],
    ["a.note", null, "a.note"],
    ["/", null, ""],
    ["", null, ""],
  ])("%s: parent %s, name %s", (path, parent, name) => {
    expect(parentFolder(path)).toBe(parent);
    expect(fileName(path)).toBe(name);
  });

  it.each([
    ["", "a.pdf", "a.pdf"],
    ["/", "a.pdf", "/a.pdf"],
    ["/x/", "a.pdf", "/x/a.pdf"],
    ["/x", "a.pdf", "/x/a.pdf"],
  ])("joins %s and %s", (folder, name, joined) => {
    expect(joinPath(folder, name)).toBe(joined);
  });
});

describe("errorText", () => {
  it.each<[unknown, string | undefined, string]>([
    ["This note was renamed or deleted.", undefined, "This note was renamed or deleted."],
    [new Error("disk full"), undefined, "disk full"],
    [42, undefined, "42"],
    [null, undefined, "null"],
    [{ code: 1 }, "", ""],
    ["file-missing", "", "file-missing"],
  ])("%o (fallback %o) reads %o", (error, fallback, text) => {
    expect(errorText(error, fallback)).toBe(text);
  });
});
