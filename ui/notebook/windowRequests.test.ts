import { describe, expect, it } from "vitest";
import { citedName } from "./windowRequests";

describe("a cited PDF", () => {
  it("is named by the part of the title after its last ' - ', in lower case", () => {
    expect(citedName("Smith - Intro - Lecture 3.PDF")).toBe("lecture 3.pdf");
    expect(citedName("notes.pdf")).toBe("notes.pdf");
  });
});
