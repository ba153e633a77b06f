// Opening a file chip's file and saving a copy, and the double press that
// opens it. A file the note's media table lacks is reported, not fetched.

import { strings } from "../../app/strings";
import { objectsOf, withObjects, type FileObject, type NotePayload, type Update } from "../../editor/model";
import type { MediaBackend } from "./backend";
import { extensionOf } from "./files";
import { errorText } from "../../common/errors";

export interface ChipFile {
  media: string;
  name: string;
}

export async function openChipFile(
  note: NotePayload | null,
  be: MediaBackend,
  file: ChipFile,
  toast: (t: string) => void,
): Promise<void> {
  if (!note?.media?.[file.media]) return toast(strings.fileMissing);
  try {
    const answer = await be.open(file.media, file.name);
    if (answer?.how === "shown") toast(strings.fileShownNotRun);
  } catch (e) {
    toast(strings.fileError(errorText(e, "")));
  }
}

export async function saveChipFileAs(
  note: NotePayload | null,
  be: MediaBackend,
  file: ChipFile,
  toast: (t: string) => void,
): Promise<void> {
  if (!note?.media?.[file.media]) return toast(strings.fileMissing);
  const ext = extensionOf(file.name);
  try {
    const dest = await be.saveDialog({
      defaultPath: file.name,
      filters: ext ? [{ name: ext.toUpperCase(), extensions: [ext] }] : undefined,
    });
    if (!dest) return;
    await be.saveAs(file.media, dest);
    toast(strings.fileSaved);
  } catch (e) {
    toast(strings.fileError(errorText(e, "")));
  }
}

export interface Press {
  id: string;
  time: number;
  x: number;
  y: number;
  button: number;
  modifiers: boolean;
}

/** Two plain primary presses on the same chip within 450 ms and 6 px. */
export class DoublePress {
  private last: Press | null = null;

  /** True when this press completes a double press (then it starts afresh). */
  press(p: Press): boolean {
    if (p.button !== 0 || p.modifiers) {
      this.last = null;
      return false;
    }
    const prev = this.last;
    const hit = !!prev && prev.id === p.id && p.time - prev.time <= 450 && Math.hypot(p.x - prev.x, p.y - prev.y) <= 6;
    this.last = hit ? null : p;
    return hit;
  }
}

/** Presses on the player's own controls are theirs alone. */
export const AUDIO_CONTROLS = "audio, .audio-player, .audio-play, .audio-more, .audio-collapsed";

/** Collapses an audio chip to its pill, or expands it (the flag removed). */
export function setAudioCollapsed(id: string, collapsed: boolean): Update {
  return (n) =>
    withObjects(
      n,
      objectsOf(n).map((o) => {
        if (o.id !== id || o.type !== "file") return o;
        const { collapsed: _old, ...rest } = o as FileObject;
        return collapsed ? ({ ...rest, collapsed: true } as FileObject) : (rest as FileObject);
      }),
    );
}
