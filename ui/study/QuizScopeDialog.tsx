// "Quiz me": what to cover, how many cards, what kind, and whether the cards
// come here or the chat asks one at a time.

import { useEffect, useRef, useState } from "react";
import { Modal } from "../app/dialogs/Modal";
import type { QuizScopeDialogProps } from "../app/screens";
import { AssistantBlock } from "../ask/AssistantBlock";
import { QUIZ_KINDS, quizKind } from "../ask/studyPrompts";
import { Chip } from "./Chip";
import { readQuizPrefs, writeQuizPrefs, type QuizPrefs, type QuizScope } from "./quizStore";

export const COUNTS = [5, 10, 15] as const;
export const KEPT_HINT = "Marked quizzes are kept on the note: Study → Review results.";
const CHAT_HINT =
  "The chat asks, waits for each answer, and scores at the end. Chat quizzes are not kept in Review results.";

/** The scope the dialog starts on. */
export function initialScope(stored: QuizScope, hasNote: boolean, hasArea: boolean): QuizScope {
  if (hasArea) return "area";
  if (stored === "area" || (stored === "note" && !hasNote)) return hasNote ? "note" : "notes";
  return stored;
}

export function startLabel(prefs: Pick<QuizPrefs, "scope" | "chat">): string {
  if (prefs.scope === "notes") return "Pick notes";
  return prefs.chat ? "Start in chat" : "Make cards";
}

export function QuizScopeDialog({ hasNote, hasArea, onChoose, onClose }: QuizScopeDialogProps) {
  const [prefs, setPrefs] = useState<QuizPrefs>(() => {
    const stored = readQuizPrefs();
    return { ...stored, scope: initialScope(stored.scope, hasNote, hasArea) };
  });
  const set = (patch: Partial<QuizPrefs>) => setPrefs((p) => ({ ...p, ...patch }));
  const start = () => {
    writeQuizPrefs(prefs);
    onChoose({ scope: prefs.scope, count: prefs.count, kind: prefs.kind, chat: prefs.chat });
  };
  const startRef = useRef(start);
  startRef.current = start;
  useEffect(() => {
    // Enter anywhere outside a multi-line box presses the start button.
    const onKey = (e: globalThis.KeyboardEvent) => {
      if (e.key !== "Enter" || (e.target as HTMLElement | null)?.tagName === "TEXTAREA") return;
      e.preventDefault();
      startRef.current();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);
  return (
    <Modal
      title="Quiz me"
      className="quiz-scope"
      onClose={onClose}
      actions={
        <>
          <button type="button" className="btn" onClick={onClose}>
            Cancel
          </button>
          <button type="button" className="btn primary" onClick={start}>
            {startLabel(prefs)}
          </button>
        </>
      }
    >
      <div className="quiz-scope-rows">
        <div className="quiz-row">
          <span className="quiz-row-label">Cover</span>
          <Chip
            on={prefs.scope === "note"}
            label="This note"
            title={hasNote ? "The whole open note, sent as PDF and Markdown" : "Open a note first"}
            disabled={!hasNote}
            onClick={() => set({ scope: "note" })}
          />
          <Chip
            on={prefs.scope === "area"}
            label="Selection"
            title={
              hasArea ? "What you selected on the page, drawn from the note" : "Select something on the page first"
            }
            disabled={!hasArea}
            onClick={() => set({ scope: "area" })}
          />
          <Chip
            on={prefs.scope === "notes"}
            label="Choose notes…"
            title="Pick several notes, or search them on Home"
            onClick={() => set({ scope: "notes" })}
          />
        </div>
        <div className="quiz-row">
          <span className="quiz-row-label">Cards</span>
          {COUNTS.map((n) => (
            <Chip key={n} on={prefs.count === n} label={String(n)} onClick={() => set({ count: n })} />
          ))}
        </div>
        <div className="quiz-row">
          <span className="quiz-row-label">Type</span>
          {QUIZ_KINDS.map((k) => (
            <Chip
              key={k.id}
              on={prefs.kind === k.id}
              label={k.label}
              title={k.hint}
              onClick={() => set({ kind: k.id })}
            />
          ))}
          <p className="quiz-hint">{quizKind(prefs.kind).hint}</p>
        </div>
        <div className="quiz-row">
          <span className="quiz-row-label">Answer</span>
          <Chip on={!prefs.chat} label="Cards here, marked together" onClick={() => set({ chat: false })} />
          <Chip on={prefs.chat} label="In chat, one at a time" onClick={() => set({ chat: true })} />
          <p className="quiz-hint">{prefs.chat ? CHAT_HINT : KEPT_HINT}</p>
        </div>
        <div className="quiz-row">
          <span className="quiz-row-label">AI</span>
          <AssistantBlock compact />
        </div>
      </div>
    </Modal>
  );
}
