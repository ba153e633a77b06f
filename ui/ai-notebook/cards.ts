// Quiz cards from the AI notebook's sources: asking for eight cards, reading
// them, and having the AI notebook mark the student's answers against their
// keys. The readers, prompts and quiz history are the study tools' own.

import { activityList } from "../app/activity/activityList";
import { api } from "../app/api";
import { sourcesCardsPrompt } from "../ask/studyPrompts";
import { readCards, readReview, type QuizCard, type QuizReport } from "../study/quizBlocks";
import { makeQuizRecord, storeQuizRecord } from "../study/quizStore";
import { ACTIVITY } from "./panelLogic";
import { startTask } from "./panelTasks";
import { answerCount, answerLanguages, waitForAnswer } from "./questions";

export const CARD_COUNT = 8;
export const NO_CARDS = "The answer didn't include cards the app could read.";
export const NO_REVIEW = "The reply didn't include a review the app could read.";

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

/** Asks the AI notebook for eight cards from its sources and reads them. */
export async function makeCards(): Promise<QuizCard[]> {
  startTask("Gemini Notebook · cards", false);
  const before = await answerCount();
  await api.gnbAsk(sourcesCardsPrompt(CARD_COUNT, answerLanguages().current));
  await waitForAnswer(before);
  const cards = readCards(await api.gnbLastAnswer());
  if (cards.length === 0) throw new Error(NO_CARDS);
  activityList.finishActivity(ACTIVITY, { detail: "Cards ready" });
  return cards;
}

/** Has the answers marked; the marked quiz joins the open note's quiz history. */
export async function markCards(
  cards: readonly QuizCard[],
  answers: Record<string, string>,
  openNote: string | null,
): Promise<QuizReport> {
  const before = await answerCount();
  await api.gnbAsk(markingPrompt(cards, answers));
  await waitForAnswer(before);
  const report = readReview(await api.gnbLastAnswer(), cards);
  if (!report) throw new Error(NO_REVIEW);
  if (openNote) {
    const record = makeQuizRecord({
      host: "gemini",
      kind: "mixed",
      scope: "note",
      notes: [openNote],
      cards: [...cards],
      answers,
      report,
    });
    const id = "quiz_" + record.id.slice(2);
    await storeQuizRecord([openNote], { ...record, id }, { loadNote: api.loadNote, saveNote: api.saveNote });
  }
  return report;
}
