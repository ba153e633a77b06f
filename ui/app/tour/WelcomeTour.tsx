// The welcome tour of a first start: a small card beside each tour anchor in
// turn with one sentence, Next and Skip. The current anchor is kept on the
// page's root element (`data-tour-at`) and each move is announced with the
// window event "tessarine-tour". Skip or the last step ends it for good.

import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { sendWindowEvent } from "../windowEvents";
import { nextShownStep, stepText, TOUR_STEPS } from "./tourSteps";

export interface WelcomeTourProps {
  /** Called once when the tour is skipped or finished. */
  onDone(): void;
}

const CARD_WIDTH = 280;

function anchorElement(anchor: string): HTMLElement | null {
  return document.querySelector<HTMLElement>(`[data-tour="${anchor}"]`);
}

function present(anchor: string): boolean {
  const el = anchorElement(anchor);
  return !!el && el.getClientRects().length > 0;
}

export function WelcomeTour({ onDone }: WelcomeTourProps) {
  const [index, setIndex] = useState(0);
  const [shown, setShown] = useState<number | null>(null);
  const [box, setBox] = useState<DOMRect | null>(null);

  // The page changes under the tour (Home loads, a notebook opens): look again.
  useEffect(() => {
    const look = () => {
      const inNotebook = !!document.querySelector(".notebook");
      const next = nextShownStep(index, present, inNotebook);
      setShown(next);
      // A step whose element the page shows only for the tour has no box
      // until the page has drawn it.
      if (next !== null && next < TOUR_STEPS.length)
        setBox(
          present(TOUR_STEPS[next].anchor) ? anchorElement(TOUR_STEPS[next].anchor)!.getBoundingClientRect() : null,
        );
    };
    look();
    const timer = window.setInterval(look, 300);
    return () => window.clearInterval(timer);
  }, [index]);

  const at = shown !== null && shown < TOUR_STEPS.length ? TOUR_STEPS[shown].anchor : null;
  const announced = useRef<string | null>(null);
  useLayoutEffect(() => {
    if (announced.current === at) return;
    announced.current = at;
    const root = document.documentElement;
    if (at) root.dataset.tourAt = at;
    else delete root.dataset.tourAt;
    sendWindowEvent("tessarine-tour", { at });
  }, [at]);
  useEffect(
    () => () => {
      delete document.documentElement.dataset.tourAt;
      sendWindowEvent("tessarine-tour", { at: null });
    },
    [],
  );

  useEffect(() => {
    if (shown === TOUR_STEPS.length) onDone();
  }, [shown, onDone]);

  if (!at || !box || shown === null) return null;
  const last = nextShownStep(shown + 1, present, !!document.querySelector(".notebook")) === TOUR_STEPS.length;
  const left = Math.max(8, Math.min(box.left, window.innerWidth - CARD_WIDTH - 8));
  const below = box.bottom + 10 + 120 < window.innerHeight;
  const top = below ? box.bottom + 10 : Math.max(8, box.top - 130);
  return (
    <>
      <div
        className="tour-ring"
        style={{ left: box.left - 4, top: box.top - 4, width: box.width + 8, height: box.height + 8 }}
      />
      <div className="tour-card" role="dialog" aria-label="Welcome tour" style={{ left, top, width: CARD_WIDTH }}>
        <p className="tour-text">{stepText(TOUR_STEPS[shown], anchorElement(TOUR_STEPS[shown].anchor))}</p>
        <div className="tour-actions">
          <button type="button" className="btn tour-skip" onClick={onDone}>
            Skip tour
          </button>
          <button
            type="button"
            className="btn primary tour-next"
            onClick={() => (last ? onDone() : setIndex(shown + 1))}
          >
            {last ? "Done" : "Next"}
          </button>
        </div>
      </div>
    </>
  );
}
