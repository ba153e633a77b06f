// The "Cards" dialog: the quiz desk over the cards the AI notebook wrote;
// submitting has the notebook mark the answers. A failed marking is shown
// in the dialog, the answers kept for another try.

import { useState } from "react";
import { Modal } from "../app/dialogs/Modal";
import { errorText } from "../common/errors";
import type { QuizCard, QuizReport } from "../study/quizBlocks";
import { QuizDesk } from "../study/QuizDesk";
import { markCards } from "./cards";

interface Props {
  cards: readonly QuizCard[];
  openNote: () => string | null;
  onClose: () => void;
}

export function CardsDialog({ cards, openNote, onClose }: Props) {
  const [busy, setBusy] = useState(false);
  const [report, setReport] = useState<QuizReport | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [answers, setAnswers] = useState<Record<string, string>>({});

  const submit = async (given: Record<string, string>) => {
    setAnswers(given);
    setBusy(true);
    setError(null);
    try {
      setReport(await markCards(cards, given, openNote()));
    } catch (e) {
      setError(errorText(e));
    } finally {
      setBusy(false);
    }
  };

  return (
    <Modal title="Cards" wide className="gnb-cards" onClose={onClose}>
      {error ? <p className="gnb-cards-error">{error}</p> : null}
      <QuizDesk
        cards={cards}
        busy={busy}
        report={report}
        initialAnswers={answers}
        onSubmit={(given) => void submit(given)}
      />
    </Modal>
  );
}
