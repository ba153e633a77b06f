import { describe, expect, it } from "vitest";
import { noteOpenFailedText } from "./openFailure";

describe("a note that cannot be opened", () => {
  it.each([
    ["not a valid .note ZIP", "“Week 3” could not be opened: the file looks damaged. It is kept as it is."],
    [
      "Error: invalid note.json: missing field `objects` at line 1 column 40",
      "“Week 3” could not be opened: the file looks damaged. It is kept as it is.",
    ],
    [
      "zip: unexpected end of central directory",
      "“Week 3” could not be opened: the file looks damaged. It is kept as it is.",
    ],
    ["read /n/Physics/Week 3.note", "“Week 3” could not be opened: the file can't be read. It is kept as it is."],
  ])("%s: says so in a sentence, without the reader's words", (error, shown) => {
    expect(noteOpenFailedText("/n/Physics/Week 3.note", error)).toBe(shown);
  });
});
