import { describe, expect, it } from "vitest";
import { readCards, readMark, readReview, scoreOf, straightenQuotes, type QuizCard } from "./quizBlocks";

const CARD = '{"id":"1","topic":"lift","question":"What is L?","answer":"The lift."}';

describe("reading cards from a reply", () => {
  it.each([
    ["marker block", `Here.\n<<<TESSARINE_CARDS>>>\n{"cards":[${CARD}]}\n<<<END>>>\nBye`],
    ["lower-case markers", `<<<tessarine_cards>>>{"cards":[${CARD}]}<<<end>>>`],
    ["fenced json block", 'Sure:\n```json\n{"cards":[' + CARD + "]}\n```"],
    [
      "curly quotes around keys",
      "<<<TESSARINE_CARDS>>>{“cards”:[{“id”:“1”,“topic”:“lift”,“question”:“What is L?”,“answer”:“The lift.”}]}<<<END>>>",
    ],
    ["trailing comma", `{"cards":[${CARD},],}`],
    [
      "raw line breaks in strings",
      '<<<TESSARINE_CARDS>>>{"cards":[{"id":"1","topic":"lift","question":"What is\r\nL?","answer":"The\nlift."}]}<<<END>>>',
    ],
    [
      "JSON after prose with } in a string",
      'I wrote {a} few: {"cards":[{"id":"1","topic":"lift","question":"What is L?","answer":"The lift.","x":"}"}]} ok',
    ],
    ["byte-order mark inside the block", `<<<TESSARINE_CARDS>>>\uFEFF{"cards":[${CARD}]}<<<END>>>`],
  ])("%s", (_name, reply) => {
    const cards = readCards(reply);
    expect(cards).toHaveLength(1);
    expect(cards[0].id).toBe("1");
    expect(cards[0].question.replace(/\n/g, " ")).toBe("What is L?");
    expect(cards[0].answer.replace(/\n/g, " ")).toBe("The lift.");
  });

  it("numbers cards without an id by position and drops cards without an answer", () => {
    const reply = JSON.stringify({
      cards: [
        { q: "Q1", a: "A1" },
        { id: "x", question: "Q2", answer: "  " },
        "nonsense",
        { id: 7, question: " Q3 ", answer: "A3", topic: 3 },
      ],
    });
    expect(readCards(reply)).toEqual([
      { id: "1", topic: "", question: "Q1", answer: "A1" },
      { id: "4", topic: "", question: "Q3", answer: "A3" },
    ]);
  });

  it("gives nothing for a reply without a readable block", () => {
    expect(readCards("No cards today, sorry.")).toEqual([]);
    expect(readCards('<<<TESSARINE_CARDS>>>{"cards": [oops<<<END>>>')).toEqual([]);
    expect(readCards('{"reviews":[]}')).toEqual([]);
  });

  it("straightens only quotes that stand where JSON needs them", () => {
    expect(straightenQuotes("{“a”: “he said “hi” there”}")).toBe('{"a": "he said “hi” there"}');
  });
});

describe("reading a review", () => {
  const cards: QuizCard[] = Array.from({ length: 10 }, (_, i) => ({
    id: String(i + 1),
    topic: "",
    question: "q",
    answer: "a",
  }));

  it.each([
    ["Right", "correct"],
    ["partially correct", "partial"],
    ["small error", "partial"],
    ["wrong", "incorrect"],
    [" Correct. ", "correct"],
    ["incomplete", "partial"],
    [undefined, "incorrect"],
  ])("reads the mark %s as %s", (mark, want) => expect(readMark(mark)).toBe(want));

  it("fills cards without a review and keeps at most three focus topics", () => {
    const reviews = cards.slice(0, 8).map((c) => ({ id: c.id, mark: "correct", comment: "ok " + c.id }));
    reviews.push({ id: "3", mark: "wrong", comment: "later one wins" });
    const reply =
      "<<<TESSARINE_REVIEW>>>" +
      JSON.stringify({ reviews, recap: " Fine. ", focus: ["a", " ", "b", "c", "d"] }) +
      "<<<END>>>";
    const report = readReview(reply, cards)!;
    expect(report.reviews).toHaveLength(10);
    expect(report.reviews[2]).toEqual({ id: "3", mark: "incorrect", note: "later one wins" });
    expect(report.reviews.slice(8)).toEqual([
      { id: "9", mark: "incorrect", note: "No review came back for this card." },
      { id: "10", mark: "incorrect", note: "No review came back for this card." },
    ]);
    expect(report.recap).toBe("Fine.");
    expect(report.focus).toEqual(["a", "b", "c"]);
  });

  it("gives none without a usable review", () => {
    expect(readReview("Great job!", cards)).toBeNull();
    expect(readReview('{"reviews":[{"mark":"correct"}]}', cards)).toBeNull();
  });
});

describe("score", () => {
  const report = (marks: string[]) => ({
    reviews: marks.map((m, i) => ({ id: String(i), mark: m as "correct", note: "" })),
  });
  it.each([
    [["correct", "correct", "correct", "partial", "incorrect"], 70],
    [["partial", "incorrect", "incorrect", "incorrect"], 13],
    [["correct", "partial", "incorrect", "incorrect"], 38],
    [["partial"], 50],
    [[], 0],
  ])("%j scores %i", (marks, pct) => expect(scoreOf(report(marks)).pct).toBe(pct));

  it("counts the marks", () => {
    expect(scoreOf(report(["correct", "partial", "incorrect", "incorrect"]))).toEqual({
      correct: 1,
      partial: 1,
      incorrect: 2,
      pct: 38,
    });
  });
});
