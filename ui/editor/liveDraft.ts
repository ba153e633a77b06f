// The stroke the live-ink canvas shows for the running gesture.
import type { StrokeDraft } from "./geometry/finish";
import type { Gesture } from "./input/types";

export function liveInkDraft(g: Gesture | null): StrokeDraft | null {
  return g && g.mode === "draw" ? g.draft : null;
}
