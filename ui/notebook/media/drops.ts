// Files dragged in from the system. The host turns the toolkit's drag and
// drop on the main view into one event, "drag-drop", whose `type` is
// "enter" (with paths), "over", "drop" (paths and the position in physical
// pixels) or "leave".

import { listen } from "../../app/bridge";

export const DRAG_DROP_EVENT = "drag-drop";

export type DragDropPayload =
  | { type: "enter"; paths: string[]; position?: { x: number; y: number } }
  | { type: "over"; position: { x: number; y: number } }
  | { type: "drop"; paths: string[]; position: { x: number; y: number } }
  | { type: "leave" };

function isPayload(p: unknown): p is DragDropPayload {
  return !!p && typeof p === "object" && typeof (p as { type?: unknown }).type === "string";
}

/** Subscribes for the life of a component; the returned function ends it. */
export function subscribeDragDrop(handler: (p: DragDropPayload) => void): () => void {
  let active = true;
  let stop: (() => void) | undefined;
  listen<unknown>(DRAG_DROP_EVENT, (p) => {
    if (active && isPayload(p)) handler(p);
  }).then(
    (s) => (active ? (stop = s) : s()),
    () => {},
  );
  return () => {
    active = false;
    stop?.();
  };
}
