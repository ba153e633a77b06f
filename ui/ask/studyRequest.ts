// A study request the note's context menu leaves for the AI notebook panel
// ("Explain from course", "Learn this method"): kept here until an open
// panel takes it, announced with "tn:study-ask" after the panel is asked to open.

import { sendWindowEvent } from "../app/windowEvents";

export interface StudyRequest {
  mode: "explain" | "method";
  text: string;
}

let pending: StudyRequest | null = null;

export function requestStudyAsk(request: StudyRequest): void {
  pending = request;
  sendWindowEvent("tn:notebook-open", null);
  sendWindowEvent("tn:study-ask", null);
}

/** The waiting request, used up. */
export function takeStudyRequest(): StudyRequest | null {
  const p = pending;
  pending = null;
  return p;
}
