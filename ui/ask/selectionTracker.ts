// The text last selected in the note, for every quick-ask feature: a
// selection inside the chat pieces themselves never counts.

const OWN_PIECES = ".qa-field, .qa-card, .ask-pane, .side-panel, .calc-card, .analyze-overlay";
const MAX_CHARS = 4000;

let tracked = "";

export const trackedSelection = (): string => tracked;

/** Whether a selection starting at this node counts, and its text. */
export function selectionText(anchor: Node | null, text: string, frame: Element | null): string | null {
  const element = anchor instanceof Element ? anchor : (anchor?.parentElement ?? null);
  if (!element || !frame || !frame.contains(element) || element.closest(OWN_PIECES)) return null;
  return text.trim().slice(0, MAX_CHARS);
}

/** Starts tracking; the frame calls it once at mount and the result stops it. */
export function startSelectionTracker(): () => void {
  const onChange = () => {
    const selection = document.getSelection();
    if (!selection) return;
    const next = selectionText(selection.anchorNode, selection.toString(), document.querySelector(".app-frame"));
    if (next !== null) tracked = next;
  };
  document.addEventListener("selectionchange", onChange);
  return () => document.removeEventListener("selectionchange", onChange);
}
