// "Quiz results": the open note's marked quizzes, newest first, with the
// chosen one shown as its marked desk.

import { useState, useSyncExternalStore } from "react";
import { Modal } from "../app/dialogs/Modal";
import type { QuizResultsProps } from "../app/screens";
import { hostLabel } from "../ask/runner";
import { QUIZ_KINDS } from "../ask/studyPrompts";
import { QuizDesk } from "./QuizDesk";
import { scoreOf } from "./quizBlocks";
import { openNoteQuizStore, recordForView, subscribeQuizStore, type QuizRecord } from "./quizStore";

export const NO_QUIZZES =
  "No marked quizzes on this note yet. Study → Quiz me makes one; it is kept here once it is marked.";

function two(n: number): string {
  return String(n).padStart(2, "0");
}

export function recordLines(r: QuizRecord): [string, string, string] {
  const score = scoreOf(r.report);
  const at = new Date(r.at);
  const when = Number.isNaN(at.getTime())
    ? ""
    : at.toLocaleDateString(undefined, { month: "short", day: "numeric" }) +
      " " +
      two(at.getHours()) +
      ":" +
      two(at.getMinutes());
  const kind = QUIZ_KINDS.find((k) => k.id === r.kind)?.label ?? "Mixed";
  const notes = Array.isArray(r.notes) ? r.notes.length : 0;
  const scope = r.scope === "area" ? " · marked area" : notes > 1 ? " · " + notes + " notes" : "";
  return [
    score.pct + "%",
    when + " · " + r.count + " cards · " + kind,
    score.correct +
      " correct · " +
      score.partial +
      " partial · " +
      score.incorrect +
      " wrong · " +
      hostLabel(r.host) +
      scope +
      (r.topic ? " · " + r.topic : ""),
  ];
}

export function QuizResults({ onClose }: QuizResultsProps) {
  const store = useSyncExternalStore(subscribeQuizStore, openNoteQuizStore);
  const records = [...(store?.history ?? [])].reverse().map(recordForView);
  const [chosen, setChosen] = useState<string | null>(records[0]?.id ?? null);
  const selected = records.find((r) => r.id === chosen) ?? records[0] ?? null;
  return (
    <Modal title={"Quiz results" + (store ? " · " + store.title : "")} wide className="quiz-results" onClose={onClose}>
      {records.length === 0 ? (
        <p className="muted">{NO_QUIZZES}</p>
      ) : (
        <div className="quiz-results-body">
          <ul className="quiz-results-list">
            {records.map((r) => {
              const [pct, when, counts] = recordLines(r);
              return (
                <li key={r.id}>
                  <button
                    type="button"
                    className={r.id === selected?.id ? "quiz-result on" : "quiz-result"}
                    onClick={() => setChosen(r.id)}
                  >
                    <strong>{pct}</strong>
                    <span>{when}</span>
                    <span className="muted">{counts}</span>
                  </button>
                </li>
              );
            })}
          </ul>
          {selected ? (
            <div className="quiz-results-desk">
              <button type="button" className="btn danger" onClick={() => store?.write(null, selected.id)}>
                Remove from history
              </button>
              <QuizDesk
                key={selected.id}
                cards={selected.cards}
                busy={false}
                report={selected.report}
                initialAnswers={selected.answers}
              />
            </div>
          ) : null}
        </div>
      )}
    </Modal>
  );
}
