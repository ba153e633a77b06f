// Where a note's view starts and how it is remembered: the run memory (per
// notebook, for this run only), the `cams` map of the notebook's UI state,
// and the rounding and change test before a camera is written.

import type { Camera as CamTriple, NotebookUiState, NoteSummary } from "../app/api";
import { fileName } from "../common/paths";
import type { Camera } from "../editor/camera";
import { validCamera } from "../editor/camera";

export const CAMERA_SAVE_EVERY_MS = 4000;
export const CAMERA_QUIET_AFTER_LOAD_MS = 1500;

export interface RunMemory {
  lastNote: string | null;
  lastCam: Camera | null;
  cams: Map<string, Camera>;
}

const runMemory = new Map<string, RunMemory>();

/** The run memory of a notebook; undefined before the first visit in this run. */
export function memoryOf(notebook: string): RunMemory | undefined {
  return runMemory.get(notebook);
}

export function remember(notebook: string, notePath: string | null, cam: Camera | null): void {
  let entry = runMemory.get(notebook);
  if (!entry) {
    entry = { lastNote: null, lastCam: null, cams: new Map() };
    runMemory.set(notebook, entry);
  }
  if (!notePath) {
    entry.lastNote = null;
    entry.lastCam = null;
    entry.cams.clear();
    return;
  }
  entry.lastNote = notePath;
  entry.lastCam = cam;
  if (cam) entry.cams.set(notePath, cam);
}

/** Forgets every notebook (tests). */
export function resetRunMemory(): void {
  runMemory.clear();
}

/** A note's key in `cams`: the file name without its folder and a final ".note". */
export function noteKey(path: string): string {
  return fileName(path).replace(/\.note$/i, "");
}

/** A note's camera: run memory first, then the UI state's `cams`; null means "start camera". */
export function cameraFor(notebook: string, notePath: string, ui: NotebookUiState | null): Camera | null {
  const mem = runMemory.get(notebook);
  const held = mem?.cams.get(notePath);
  if (held) return held;
  if (mem && mem.lastNote === notePath && mem.lastCam) return mem.lastCam;
  const stored = ui?.cams?.[noteKey(notePath)];
  return Array.isArray(stored) ? validCamera(stored) : null;
}

export function roundCamera(cam: Camera): CamTriple {
  return [Math.round(cam.x), Math.round(cam.y), Math.round(cam.z * 1000) / 1000];
}

export function finiteCamera(cam: Partial<Camera> | null | undefined): cam is Camera {
  return !!cam && Number.isFinite(cam.x) && Number.isFinite(cam.y) && Number.isFinite(cam.z);
}

/**
 * Decides whether the live camera is written: only in a notebook, with a
 * note open for at least 1.5 s, a finite camera, and something different
 * from what was last sent. Answers the key and triple to send, or null.
 */
export function cameraToSend(
  args: { notebook: string | null; notePath: string | null; cam: Camera | null; loadedAt: number; now: number },
  lastSent: string | null,
): { key: string; cam: CamTriple; signature: string } | null {
  const { notebook, notePath, cam, loadedAt, now } = args;
  if (!notebook || !notePath || !finiteCamera(cam)) return null;
  if (now - loadedAt < CAMERA_QUIET_AFTER_LOAD_MS) return null;
  const key = noteKey(notePath);
  const triple = roundCamera(cam);
  const signature = JSON.stringify([notebook, key, triple]);
  if (signature === lastSent) return null;
  return { key, cam: triple, signature };
}

/**
 * The note a notebook opens with, and its camera: the one the frame names;
 * on the first visit of the run `last_note` (else the first note); on later
 * visits the note left last, if it is still listed (else the first note).
 */
export function noteToOpen(
  notebook: string,
  sorted: readonly NoteSummary[],
  ui: NotebookUiState,
  asked: string | null | undefined,
): { note: NoteSummary | null; cam: Camera | null } {
  const listed = (p: string | null | undefined) => (p ? sorted.find((n) => n.path === p) : undefined);
  const named = listed(asked);
  if (named) return { note: named, cam: cameraFor(notebook, named.path, ui) };
  const mem = runMemory.get(notebook);
  if (!mem) {
    const last = sorted.find((n) => n.title === ui.last_note);
    return last ? { note: last, cam: cameraFor(notebook, last.path, ui) } : { note: sorted[0] ?? null, cam: null };
  }
  const left = listed(mem.lastNote);
  return left ? { note: left, cam: mem.lastCam } : { note: sorted[0] ?? null, cam: null };
}
