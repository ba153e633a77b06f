// "tn:place-file": another pane asks that a stored file be put into a
// given note. The answer says whether the note holds it now ("saved"),
// will once the open note saves ("booting"), or is not the open one
// ("other"). Paths are compared exactly: Linux paths are case-sensitive.

import { objectsOf, type NotePayload } from "../../editor/model";
import type { PlaceFileAnswer, PlaceFileDetail } from "../../app/windowEvents";

export interface OpenNoteState {
  note: NotePayload;
  readOnly: boolean;
  dirty: boolean;
}

export interface PlaceFileDecision {
  answer: PlaceFileAnswer;
  /** Put the file into the note (it is not there yet). */
  place: boolean;
  /** Run the save runner afterwards. */
  save: boolean;
}

export function decidePlaceFile(
  detail: Pick<PlaceFileDetail, "file" | "notePath">,
  open: OpenNoteState | null,
): PlaceFileDecision {
  if (!open) return { answer: "booting", place: false, save: false };
  if (detail.notePath !== open.note.path) return { answer: "other", place: false, save: false };
  if (open.readOnly) return { answer: "booting", place: false, save: false };
  const used = objectsOf(open.note).some((o) => (o as { media?: unknown }).media === detail.file.key);
  if (used && !open.dirty) return { answer: "saved", place: false, save: false };
  return { answer: "booting", place: !used, save: true };
}
