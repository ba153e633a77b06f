// Where the study menu stands and which items it offers: plain rules,
// tested without a page.

import type { StudyMenuActions } from "../app/screens";
import { sendWindowEvent } from "../app/windowEvents";

export const MENU_W = 300;
export const MENU_H = 360;
const MARGIN = 8;

export type MenuOpening = { x: number; y: number } | { anchor: { right: number; bottom: number } } | null;

interface Box {
  right: number;
  bottom: number;
}

/** The menu's top-left corner before it is kept inside the window. */
export function menuSpot(opening: MenuOpening, firstStudyButton: Box | null, windowWidth: number) {
  if (opening && "x" in opening) return { x: opening.x, y: opening.y };
  const anchor = opening && "anchor" in opening ? opening.anchor : firstStudyButton;
  if (anchor) return { x: anchor.right - MENU_W, y: anchor.bottom + 6 };
  return { x: windowWidth / 2 - 150, y: 64 };
}

/** Kept 8 pixels inside the window. */
export function keepInside(spot: { x: number; y: number }, w: number, h: number, winW: number, winH: number) {
  return {
    x: Math.max(MARGIN, Math.min(spot.x, winW - w - MARGIN)),
    y: Math.max(MARGIN, Math.min(spot.y, winH - h - MARGIN)),
  };
}

export interface StudyItem {
  key: string;
  label: string;
  hint: string;
  disabled: boolean;
  run: () => void;
}

/** The menu's items in order; `null` stands for a rule. */
export function studyItems(
  actions: StudyMenuActions | null,
  quizCount: number | null,
  area: () => unknown,
): (StudyItem | null)[] {
  const hasNote = quizCount !== null;
  return [
    {
      key: "A",
      label: actions?.askOpen ? "Close the Ask pane" : "Ask in pane",
      hint: "Chat beside the note, with it attached",
      disabled: !actions,
      run: () => actions?.toggleAsk(),
    },
    {
      key: "N",
      label: "Gemini Notebook",
      hint: "Explain topics and methods from your course material",
      disabled: false,
      run: () => sendWindowEvent("tn:notebook"),
    },
    null,
    {
      key: "Q",
      label: "Quiz me…",
      hint: "Scope, number of cards and question type",
      disabled: !actions,
      run: () => actions?.quizMe(hasNote ? (area() as never) : null),
    },
    {
      key: "S",
      label: "Study sheet, formulas, explain…",
      hint: "From the notes you pick",
      disabled: !actions,
      run: () => actions?.studySheet(),
    },
    {
      key: "R",
      label: quizCount ? "Review results (" + quizCount + ")" : "Review results",
      hint: hasNote ? "Marked quizzes kept on this note" : "Open a note to see its quizzes",
      disabled: !actions || !hasNote,
      run: () => actions?.reviewResults(),
    },
  ];
}
