// The note the notebook shell shows, heard from its "tn:note-shown" events
// from the moment this area loads.

import { onWindowEvent } from "../app/windowEvents";

let shown: string | null = null;
const listeners = new Set<() => void>();

onWindowEvent("tn:note-shown", (detail) => {
  shown = detail && typeof detail.path === "string" ? detail.path : null;
  for (const listener of [...listeners]) listener();
});

export const shownNote = (): string | null => shown;
export function subscribeShownNote(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}
