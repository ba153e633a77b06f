import { readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import {
  cardsPrompt,
  chatQuizPrompt,
  cutText,
  matchingLine,
  noteText,
  reviewPrompt,
  sourcesCardsPrompt,
  studyProfile,
  studySheetPrompt,
  wordCount,
  withProfileLines,
  REST_ATTACHED,
} from "./studyPrompts";

const expected = (name: string) => readFileSync(join(__dirname, "testing", "prompts", name), "utf8");

const notes = [
  { title: " Week 1 ", text: "Lift: $L = \\tfrac12 \\rho v^2 S C_L$\n\nDrag rises after separation." },
  { title: "", text: "" },
];

/** Line by line, so a failure names the first line that differs. */
function expectLines(actual: string, file: string) {
  const want = expected(file).replace(/\n$/, "").split("\n");
  const got = actual.split("\n");
  for (let i = 0; i < Math.max(want.length, got.length); i++) expect([i + 1, got[i]]).toEqual([i + 1, want[i]]);
}

describe("the prompts equal their committed texts", () => {
  it.each([
    [
      "brief-attached.txt",
      () => studySheetPrompt({ notes, topic: "", depth: "short", task: "sheet", attached: true }).prompt,
    ],
    [
      "brief-pasted.txt",
      () => studySheetPrompt({ notes, topic: " lift ", depth: "full", task: "formulas", attached: false }).prompt,
    ],
    [
      "brief-quiz.txt",
      () => studySheetPrompt({ notes, topic: "", depth: "study", task: "quiz", attached: false }).prompt,
    ],
    [
      "brief-explain.txt",
      () => studySheetPrompt({ notes: [], topic: "", depth: "study", task: "explain", attached: false }).prompt,
    ],
    ["chat-quiz.txt", () => chatQuizPrompt({ count: 5, kind: "why", topic: "drag", area: false })],
    ["chat-quiz-area.txt", () => chatQuizPrompt({ count: 10, kind: "nonsense", area: true })],
    ["cards-pasted.txt", () => cardsPrompt({ count: 5, kind: "recall", notes, attached: false, area: false })],
    [
      "cards-attached-area.txt",
      () => cardsPrompt({ count: 15, kind: "problems", topic: "lift", notes, attached: true, area: true }),
    ],
    ["cards-area-only.txt", () => cardsPrompt({ count: 10, kind: "mixed", notes: [], attached: true, area: true })],
    ["sources-cards.txt", () => sourcesCardsPrompt(10, " German ")],
    ["sources-cards-plain.txt", () => sourcesCardsPrompt(5)],
    [
      "review.txt",
      () =>
        reviewPrompt(
          [
            { id: "1", topic: "lift", question: "What is $C_L$?", answer: "The lift coefficient." },
            { id: "b", topic: "", question: "Why?", answer: "Separation." },
          ],
          { "1": "  lift coefficient ", b: "   " },
        ),
    ],
  ])("%s", (file, build) => expectLines(build(), file));
});

const pastedSheet = (notes: { title: string; text: string }[]) =>
  studySheetPrompt({ notes, topic: "", depth: "study", task: "sheet", attached: false });

describe("limits", () => {
  it("cuts a long note at 14,000 characters with the mark", () => {
    const text = "a".repeat(20_000);
    const built = pastedSheet([{ title: "T", text }]);
    expect(built.pastedAll).toBe(true);
    expect(built.file).toBe("## T\n\n" + "a".repeat(14_000) + "\n\n[this note was cut here]");
  });

  it("pastes only the first 12,000 characters of a block over 28,000, pointing at the file", () => {
    const three = ["A", "B", "C"].map((title) => ({ title, text: title.toLowerCase().repeat(10_000) }));
    const built = pastedSheet(three);
    expect(built.pastedAll).toBe(false);
    expect(built.file.length).toBeGreaterThan(28_000);
    expect(built.prompt.endsWith("\n\n" + REST_ATTACHED)).toBe(true);
    const pasted = built.prompt.slice(built.prompt.indexOf("Notes:\n\n") + 8);
    expect(pasted).toBe(built.file.slice(0, 12_000) + "\n\n" + REST_ATTACHED);
  });

  it("never splits a surrogate pair", () => {
    const text = "x".repeat(13_999) + "😀" + "y".repeat(10_000);
    const built = pastedSheet([{ title: "T", text }]);
    expect(built.file).toContain("x😀\n\n[this note was cut here]");
    expect(cutText("ab😀c", 3)).toBe("ab😀");
    expect(cutText("ab😀c", 2)).toBe("ab");
    expect(() => encodeURIComponent(built.prompt)).not.toThrow();
  });
});

describe("profile, note text and helpers", () => {
  it("falls back to the first language when the chosen one is no longer listed", () => {
    const store: Record<string, string> = {
      "tn.study.about": "  second year ",
      "tn.study.languages": " English, ,German ",
      "tn.study.language": "French",
    };
    const profile = studyProfile((k) => store[k] ?? null);
    expect(profile).toEqual({ about: "second year", language: "English" });
    expect(withProfileLines("Q", profile)).toBe("Q\n\nAbout the student: second year\nAnswer in English.");
    expect(withProfileLines("Q", { about: "", language: null })).toBe("Q");
  });

  it("reads the text windows top to bottom, then left to right, with tables", () => {
    const p = (text: string) => ({ kind: "p", runs: [{ text }] });
    const doc = {
      canvas: {
        objects: [
          { type: "text", x: 50, y: 10, blocks: [p("right")] },
          { type: "image", x: 0, y: 0 },
          { type: "text", x: 0, y: 10, blocks: [p("left "), p("  ")] },
          { type: "text", x: 0, y: 5, blocks: [p("   ")] },
          {
            type: "text",
            x: 0,
            y: 90,
            blocks: [
              { kind: "table", rows: [{ cells: [{ blocks: [p("a"), p("b")] }, { blocks: [p("c")] }] }, { cells: [] }] },
            ],
          },
        ],
      },
    };
    expect(noteText(doc)).toBe("left\n\nright\n\na b | c");
    expect(wordCount("  one two\nthree ")).toBe(3);
    expect(wordCount("  ")).toBe(0);
    expect(matchingLine("first\n  The LIFT line  \nlift again", " lift")).toBe("The LIFT line");
    expect(matchingLine("nothing", "lift")).toBeNull();
  });
});
