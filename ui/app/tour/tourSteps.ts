// The welcome tour's steps: one sentence for each tour anchor, Home's first,
// then the notebook's, which wait until a notebook is open.

export interface TourStep {
  /** The `data-tour` value of the element the step points at. */
  anchor: string;
  text: string;
  /**
   * For an element the page shows only while the tour points at it: the
   * anchor of the view that shows it. The step is taken whenever that view is
   * on the page, and the card waits for the element to appear.
   */
  shownIn?: string;
  /**
   * The text instead, when the element is there for the tour alone (it
   * carries `data-tour-only`) and goes when the tour ends: it says how to
   * keep it.
   */
  textWhileTouring?: string;
}

export const TOUR_STEPS: readonly TourStep[] = [
  { anchor: "home-blank", text: "Start a new note here; it opens right away, ready to write." },
  { anchor: "home-add", text: "Add folders of notes or notebooks, or make a new notebook." },
  { anchor: "home-ask", text: "Study tools: ask about your notes, quiz yourself, make study sheets." },
  { anchor: "home-settings", text: "Settings: theme, pen, auto-save, sync and more." },
  { anchor: "nb-home", text: "Back to Home, with everything saved." },
  { anchor: "nb-sidebar", text: "The notes of this notebook; pick one or start a new one." },
  { anchor: "nb-canvas", text: "The page: click to type, draw with the pen, drop pictures and PDFs." },
  { anchor: "nb-pdf", text: "See the note as the PDF an export makes." },
  { anchor: "nb-ask", text: "Ask about this note." },
  {
    anchor: "nb-moodle",
    text: "Your course's Moodle beside the notes: files you take from it land on the note.",
    textWhileTouring:
      "Your course's Moodle beside the notes: files you take from it land on the note. To keep this button, turn on the Moodle course browser in Settings, Study.",
    // The Moodle button belongs to notebooks, the ones with a note list.
    shownIn: "nb-sidebar",
  },
];

/** The step's text for its element as the page shows it. */
export function stepText(step: TourStep, element: Element | null): string {
  return step.textWhileTouring && element?.hasAttribute("data-tour-only") ? step.textWhileTouring : step.text;
}

/**
 * The step to show from `index` on, given which anchors are on the page.
 * Answers null while the tour waits for its anchor (the notebook's steps
 * wait until a notebook opens), TOUR_STEPS.length when nothing is left.
 */
export function nextShownStep(index: number, present: (anchor: string) => boolean, inNotebook: boolean): number | null {
  for (let i = index; i < TOUR_STEPS.length; i++) {
    const step = TOUR_STEPS[i];
    if (present(step.anchor) || (step.shownIn !== undefined && present(step.shownIn))) return i;
    // Inside a notebook a missing anchor will not come (Home's are gone, a
    // single note has no list); elsewhere the page may still be building.
    if (!inNotebook) return null;
  }
  return TOUR_STEPS.length;
}
