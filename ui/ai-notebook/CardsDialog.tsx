// The "Cards" dialog: eight cards written from the AI notebook's sources.
// Reading and marking cards needs the quiz readers and desk, which this
// build does not have yet: the dialog says so and asks nothing.

import type { PanelContext } from "./panelTasks";

export const CARDS_MISSING = "Cards are not available in this build yet.";

interface Props {
  ctx: PanelContext;
  run: (task: () => Promise<void>) => Promise<void>;
  onClose: () => void;
}

export function CardsDialog({ onClose }: Props) {
  return (
    <section className="gnb-sheet" aria-label="Cards">
      <h3>Cards</h3>
      <p>{CARDS_MISSING}</p>
      <div className="gnb-sheet-actions">
        <button type="button" className="btn" onClick={onClose}>
          Close
        </button>
      </div>
    </section>
  );
}
