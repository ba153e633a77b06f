// Quiz cards from the AI notebook's sources: the request to mark the
// student's answers against the cards' keys.

export interface CardToMark {
  id: string;
  question: string;
  answer: string;
}

const REVIEW_TEMPLATE =
  '{"reviews":[{"id":"1","mark":"correct","note":"one sentence"}],"recap":"one sentence","focus":["topic to revise"]}';

export function markingPrompt(cards: readonly CardToMark[], answers: Readonly<Record<string, string>>): string {
  const blocks = cards.map((c) =>
    [`${c.id}. Q: ${c.question}`, "Student: " + ((answers[c.id] ?? "").trim() || "(blank)"), "Key: " + c.answer].join(
      "\n",
    ),
  );
  return [
    "Mark each answer against its key. Reply with nothing except this block:",
    "<<<TESSARINE_REVIEW>>>",
    REVIEW_TEMPLATE,
    "<<<END>>>",
    "mark is correct, partial, or incorrect. One review per card.",
    "",
    blocks.join("\n\n"),
  ].join("\n");
}
