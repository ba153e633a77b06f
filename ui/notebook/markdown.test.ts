import { describe, expect, it } from "vitest";
import { markdownBlocks } from "./markdown";
import { citedName } from "./windowRequests";

describe("Markdown handed to the note", () => {
  it("keeps one paragraph per line with list markers as indented bullets", () => {
    const blocks = markdownBlocks("# Title\r\n- **one**\n    - two\n1. three\n\n");
    expect(blocks.map((b) => [b.runs[0].text, b.bullet ?? null, b.indent ?? 0])).toEqual([
      ["Title", null, 0],
      ["one", "disc", 0],
      ["two", "disc", 2],
      ["three", "disc", 0],
    ]);
  });
});

describe("a cited PDF", () => {
  it("is named by the part of the title after its last ' - ', in lower case", () => {
    expect(citedName("Smith - Intro - Lecture 3.PDF")).toBe("lecture 3.pdf");
    expect(citedName("notes.pdf")).toBe("notes.pdf");
  });
});
