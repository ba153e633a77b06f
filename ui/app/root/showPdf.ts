// A search hit that names a PDF: the notebook shell brings that PDF into view
// once the hit's note is shown. The shell reports each note it shows
// ("tn:note-shown"), so nothing polls.

import { onWindowEvent, sendWindowEvent } from "../windowEvents";

// How long a search hit's PDF is waited for while its note loads.
export const SHOW_PDF_WAIT_MS = 4000;

/**
 * Asks the notebook shell to bring a search hit's PDF into view: at once
 * when the hit's note is the one shown, else each time the shell reports
 * that note shown, until a request finds the PDF or the wait is over.
 * Answers the function that gives up.
 */
export function showPdfWhenShown(key: string, notePath: string, shownNote: string | null): () => void {
  let stop: () => void = () => undefined;
  const ask = () =>
    sendWindowEvent("tn:show-pdf", {
      key,
      done: (found) => {
        if (found) stop();
      },
    });
  const unlisten = onWindowEvent("tn:note-shown", ({ path }) => {
    if (path === notePath) ask();
  });
  const timer = setTimeout(() => stop(), SHOW_PDF_WAIT_MS);
  stop = () => {
    unlisten();
    clearTimeout(timer);
  };
  if (shownNote === notePath) ask();
  return stop;
}
