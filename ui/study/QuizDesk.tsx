// The quiz desk: answering the cards one at a time, then the marked quiz
// with its score, recap and each card's solution and review. Every text from
// the assistant goes through the answer renderer (escaped HTML, safe math).

import { useState } from "react";
import { renderAnswer } from "../ask/answerRenderer";
import { scoreOf, type Mark, type QuizCard, type QuizReport } from "./quizBlocks";

export interface QuizDeskProps {
  cards: readonly QuizCard[];
  busy: boolean;
  report: QuizReport | null;
  onSubmit?: (answers: Record<string, string>) => void;
  initialAnswers?: Readonly<Record<string, string>>;
}

function Rendered({ text, className }: { text: string; className?: string }) {
  return <div className={className ?? "quiz-text"} dangerouslySetInnerHTML={{ __html: renderAnswer(text) }} />;
}

const MARK_LABELS: Record<Mark, string> = { correct: "Correct", partial: "Partially correct", incorrect: "Incorrect" };
type Filter = "all" | Mark;

export function QuizDesk({ cards, busy, report, onSubmit, initialAnswers }: QuizDeskProps) {
  const [answers, setAnswers] = useState<Record<string, string>>(() => ({ ...(initialAnswers ?? {}) }));
  const [at, setAt] = useState(0);
  const [filter, setFilter] = useState<Filter>("all");
  if (cards.length === 0) return null;
  if (report) return <Reviewed cards={cards} report={report} answers={answers} filter={filter} setFilter={setFilter} />;

  const card = cards[Math.min(at, cards.length - 1)];
  const answered = cards.filter((c) => (answers[c.id] ?? "").trim() !== "").length;
  return (
    <div className="quiz-desk">
      <div className="quiz-desk-top">
        <span className="quiz-pos">{at + 1 + " of " + cards.length + (card.topic ? " · " + card.topic : "")}</span>
        <span className="muted">{answered + " answered"}</span>
      </div>
      <div className="quiz-jumps">
        {cards.map((c, i) => (
          <button
            key={c.id}
            type="button"
            className={"quiz-jump" + (i === at ? " current" : "") + ((answers[c.id] ?? "").trim() ? " answered" : "")}
            onClick={() => setAt(i)}
          >
            {i + 1}
          </button>
        ))}
      </div>
      <Rendered text={card.question} className="quiz-question" />
      <textarea
        className="quiz-answer"
        placeholder="Your answer"
        value={answers[card.id] ?? ""}
        onChange={(e) => setAnswers((a) => ({ ...a, [card.id]: e.target.value }))}
      />
      <div className="quiz-desk-actions">
        <button type="button" className="btn" disabled={at === 0} onClick={() => setAt(at - 1)}>
          Previous
        </button>
        <button type="button" className="btn" disabled={at === cards.length - 1} onClick={() => setAt(at + 1)}>
          Next
        </button>
        <button type="button" className="btn primary" disabled={busy} onClick={() => onSubmit?.({ ...answers })}>
          {busy ? "Reviewing…" : "Submit for review"}
        </button>
      </div>
    </div>
  );
}

function Reviewed(p: {
  cards: readonly QuizCard[];
  report: QuizReport;
  answers: Readonly<Record<string, string>>;
  filter: Filter;
  setFilter: (f: Filter) => void;
}) {
  const score = scoreOf(p.report);
  const markOf = (c: QuizCard): Mark => p.report.reviews.find((r) => r.id === c.id)?.mark ?? "incorrect";
  const counts: Record<Filter, number> = {
    all: p.cards.length,
    correct: p.cards.filter((c) => markOf(c) === "correct").length,
    partial: p.cards.filter((c) => markOf(c) === "partial").length,
    incorrect: p.cards.filter((c) => markOf(c) === "incorrect").length,
  };
  const shown = p.cards.filter((c) => p.filter === "all" || markOf(c) === p.filter);
  const labels: [Filter, string][] = [
    ["all", "All"],
    ["correct", "Correct"],
    ["partial", "Partially correct"],
    ["incorrect", "Incorrect"],
  ];
  return (
    <div className="quiz-desk reviewed">
      <div className="quiz-score">
        <strong>{score.pct + "%"}</strong>{" "}
        {score.correct + " correct, " + score.partial + " partial, " + score.incorrect + " incorrect"}
      </div>
      {p.report.recap ? <Rendered text={p.report.recap} className="quiz-recap" /> : null}
      {p.report.focus.length ? <p className="quiz-focus">{"Revise: " + p.report.focus.join(" · ")}</p> : null}
      <div className="quiz-filters">
        {labels.map(([id, label]) => (
          <button
            key={id}
            type="button"
            className={p.filter === id ? "chip on" : "chip"}
            aria-pressed={p.filter === id}
            onClick={() => p.setFilter(id)}
          >
            {label + " " + counts[id]}
          </button>
        ))}
      </div>
      {shown.length === 0 ? <p className="muted">Nothing in this group.</p> : null}
      {shown.map((c) => {
        const review = p.report.reviews.find((r) => r.id === c.id);
        const answer = (p.answers[c.id] ?? "").trim();
        return (
          <div key={c.id} className={"quiz-card-review " + markOf(c)}>
            <div className="quiz-card-head">
              <span className="quiz-mark">{MARK_LABELS[markOf(c)]}</span>
              {c.topic ? <span className="muted">{c.topic}</span> : null}
            </div>
            <Rendered text={c.question} className="quiz-question" />
            <h4>Your answer</h4>
            {answer ? <Rendered text={answer} /> : <p className="muted">Blank</p>}
            <h4>Solution</h4>
            <Rendered text={c.answer} />
            {review?.note ? (
              <>
                <h4>Review</h4>
                <Rendered text={review.note} />
              </>
            ) : null}
          </div>
        );
      })}
    </div>
  );
}
