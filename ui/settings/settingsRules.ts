// The settings screen's small rules, kept apart from the page.

import type { Settings, UpdateNote } from "../app/api";

export const STUDY_ABOUT_KEY = "tn.study.about";
export const STUDY_LANGUAGES_KEY = "tn.study.languages";

/** Notes of real releases only: a major version of at least 1, and something to say. */
export function visibleUpdateNotes(notes: readonly UpdateNote[]): UpdateNote[] {
  return notes.filter((note) => {
    const head = String(note.version).split(".")[0].trim();
    const major = head === "" ? NaN : Number(head);
    return major >= 1 && String(note.notes ?? "").trim() !== "";
  });
}

/** The stored languages text as a list: non-empty trimmed names, the first being the default. */
export function studyLanguages(stored: string | null): string[] {
  return (stored ?? "")
    .split(",")
    .map((name) => name.trim())
    .filter(Boolean);
}

export interface SaveStepDeps {
  /** The frame's change callback: the screen and the frame show the record at once. */
  show(settings: Settings): void;
  save(settings: Settings): Promise<unknown>;
  announce(): void;
  enableAutostart(): Promise<unknown>;
  disableAutostart(): Promise<unknown>;
  toast(message: string): void;
}

/**
 * The one way the settings screens store a change: show it, save the whole
 * record, then tell the rest of the page and set start at sign-in. A failed
 * save is shown as a toast and nothing follows it. Saves go out one after
 * another, in the order the changes were made, so an earlier record can
 * never overwrite a later one.
 */
export function createSaveStep(deps: SaveStepDeps): (settings: Settings) => Promise<boolean> {
  let queue: Promise<unknown> = Promise.resolve();
  return (settings) => {
    deps.show(settings);
    const run = queue.then(async () => {
      try {
        await deps.save(settings);
      } catch (error) {
        deps.toast(String(error));
        return false;
      }
      deps.announce();
      await (settings.autostart === true ? deps.enableAutostart() : deps.disableAutostart()).catch(() => undefined);
      return true;
    });
    queue = run;
    return run;
  };
}
