// Getting the open note to disk: explicit saves, the auto-save timer with its
// pointer hold-off, the runner that never overlaps two auto-saves, recovery
// files when auto-save is off or a save failed, the leave guard and the
// window's close request. The shell owns the note; this module only reads it
// through `SaverHost` and merges save answers back through it, so it can be
// driven with fake timers and fake commands.

import type { NoteCreated, NotePayload } from "../app/api";
import { errorText } from "../common/errors";
import { fileName } from "../common/paths";

export const AUTOSAVE_DELAY_MS = 5000;
export const POINTER_RECHECK_MS = 300;
export const JUST_SAVED_MS = 2000;
export const PAUSE_POLL_MS = 25;
export const CLOSING_CLEAR_MS = 300;

export interface SaveCommands {
  saveNote(payload: NotePayload): Promise<NoteCreated>;
  writeRecovery(notePath: string, payload: NotePayload): Promise<unknown>;
  clearRecovery(notePath: string): Promise<unknown>;
}

export type LeaveChoice = "cancel" | "discard" | "save";

export interface SaverHost {
  /** The open note as it is now, or null. */
  note(): NotePayload | null;
  /** Replaces the open note (used to merge a save's answer). */
  update(fn: (note: NotePayload) => NotePayload): void;
  autosave(): boolean;
  toast(text: string): void;
  /** Asks "Unsaved changes"; resolves with the button pressed. */
  askLeave(): Promise<LeaveChoice>;
  /** A save's answer, for the note list's dates. */
  saved?(answer: NoteCreated): void;
  /** Called whenever the status below changes. */
  changed?(): void;
  now?(): number;
}

export type SaveStatus = "saving" | "unsaved" | "saved" | "";

/** The note without PDF objects whose pages are still being read. */
export function savablePayload(note: NotePayload): NotePayload {
  const canvas = note.doc.canvas as { objects?: unknown } | undefined;
  if (!canvas || !Array.isArray(canvas.objects)) return note;
  const objects = canvas.objects as { type?: unknown; pending?: unknown }[];
  if (!objects.some((o) => o && o.type === "pdf" && o.pending === true)) return note;
  const kept = objects.filter((o) => !(o && o.type === "pdf" && o.pending === true));
  return { ...note, doc: { ...note.doc, canvas: { ...(canvas as object), objects: kept } as never } };
}

/** The toast of a save that found another version of the file on disk. */
export function keptCopyText(copyPath: string): string {
  return `This note had changed on disk since it was opened. Your version was saved; the version on disk was kept as "${fileName(copyPath)}".`;
}

export class NoteSaver {
  private dirtyFlag = false;
  private savingFlag = false;
  private justSavedFlag = false;
  private running = false;
  private pending = false;
  private paused = false;
  private pointerDown = false;
  private lastPointer = -Infinity;
  private generation = 0;
  private autosaveTimer: ReturnType<typeof setTimeout> | null = null;
  private justSavedTimer: ReturnType<typeof setTimeout> | null = null;
  private disposed = false;

  constructor(
    private readonly commands: SaveCommands,
    private readonly host: SaverHost,
  ) {}

  get dirty(): boolean {
    return this.dirtyFlag;
  }

  get saving(): boolean {
    return this.savingFlag;
  }

  get justSaved(): boolean {
    return this.justSavedFlag;
  }

  get isPaused(): boolean {
    return this.paused;
  }

  /** The title row's text; nothing for a read-only note or no note. */
  status(): SaveStatus {
    const note = this.host.note();
    if (!note || note.read_only) return "";
    if (this.savingFlag) return "saving";
    if (this.dirtyFlag) return "unsaved";
    if (this.justSavedFlag) return "saved";
    return "";
  }

  private now(): number {
    return this.host.now ? this.host.now() : Date.now();
  }

  private notify(): void {
    if (!this.disposed) this.host.changed?.();
  }

  /** A note was loaded (or none is open): clean, and answers still in flight are dropped. */
  loaded(): void {
    this.generation += 1;
    this.dirtyFlag = false;
    this.justSavedFlag = false;
    this.cancelTimer();
    this.notify();
  }

  /** Marks the note clean without saving ("Discard", deleting the note). */
  markClean(): void {
    this.dirtyFlag = false;
    this.cancelTimer();
    this.notify();
  }

  /** Every accepted change: dirty, and the auto-save timer starts over. */
  changed(): void {
    const note = this.host.note();
    if (!note || note.read_only) return;
    this.dirtyFlag = true;
    this.justSavedFlag = false;
    if (this.justSavedTimer) clearTimeout(this.justSavedTimer);
    this.justSavedTimer = null;
    this.arm(AUTOSAVE_DELAY_MS);
    this.notify();
  }

  pointerPressed(): void {
    this.pointerDown = true;
    this.lastPointer = this.now();
  }

  pointerReleased(buttonsLeft: number): void {
    this.lastPointer = this.now();
    if (buttonsLeft === 0) this.pointerDown = false;
  }

  private cancelTimer(): void {
    if (this.autosaveTimer) clearTimeout(this.autosaveTimer);
    this.autosaveTimer = null;
  }

  private arm(ms: number): void {
    this.cancelTimer();
    if (this.disposed) return;
    this.autosaveTimer = setTimeout(() => {
      this.autosaveTimer = null;
      this.fire();
    }, ms);
  }

  private fire(): void {
    if (this.pointerDown) {
      this.arm(POINTER_RECHECK_MS);
      return;
    }
    const since = this.now() - this.lastPointer;
    if (since < AUTOSAVE_DELAY_MS) {
      this.arm(AUTOSAVE_DELAY_MS - since);
      return;
    }
    this.keepSafe();
  }

  /** Auto-save or a recovery write, whichever the setting asks for. */
  private keepSafe(): void {
    const note = this.host.note();
    if (!note || note.read_only || !this.dirtyFlag) return;
    if (this.host.autosave()) void this.run();
    else this.commands.writeRecovery(note.path, note).catch(() => undefined);
  }

  /** The page is hidden, lost the focus or is unloading. */
  pageLeaving(): void {
    this.keepSafe();
  }

  /**
   * Saves the open note now. True when it is safe: a good save, no note, a
   * read-only note, or another note opened meanwhile; false after a failure.
   */
  async saveNow(): Promise<boolean> {
    const note = this.host.note();
    if (!note || note.read_only) return true;
    const generation = this.generation;
    this.savingFlag = true;
    this.notify();
    try {
      let answer: NoteCreated;
      try {
        answer = await this.commands.saveNote(savablePayload(note));
      } catch (error) {
        if (generation !== this.generation) return true;
        this.host.toast("Save failed: " + errorText(error));
        const current = this.host.note() ?? note;
        await this.commands.writeRecovery(current.path, current).catch(() => undefined);
        return false;
      }
      // Told even when the user has moved on: the copy is a new note.
      if (answer.changed_on_disk_copy) this.host.toast(keptCopyText(answer.changed_on_disk_copy));
      const current = this.host.note();
      if (!current || generation !== this.generation) return true;
      const changedMeanwhile = current.doc !== note.doc || current.media !== note.media;
      this.host.update((n) => ({
        ...n,
        path: answer.path,
        title: answer.title,
        empty_named: answer.empty_named,
        created: answer.created,
        modified: answer.modified,
        disk_stamp: answer.disk_stamp ?? n.disk_stamp,
      }));
      this.dirtyFlag = changedMeanwhile;
      if (!changedMeanwhile) {
        await this.commands.clearRecovery(answer.path).catch(() => undefined);
        this.showJustSaved();
      }
      this.host.saved?.(answer);
      return true;
    } finally {
      this.savingFlag = false;
      this.notify();
    }
  }

  private showJustSaved(): void {
    // A change that came in while recovery was cleared wins over "Saved".
    if (this.dirtyFlag) return;
    this.justSavedFlag = true;
    if (this.justSavedTimer) clearTimeout(this.justSavedTimer);
    this.justSavedTimer = setTimeout(() => {
      this.justSavedTimer = null;
      this.justSavedFlag = false;
      this.notify();
    }, JUST_SAVED_MS);
  }

  /** The save runner: one auto-save at a time, repeated while requests came in. */
  async run(): Promise<void> {
    if (this.running || this.paused) {
      this.pending = true;
      return;
    }
    this.running = true;
    try {
      do {
        this.pending = false;
        await this.saveNow();
      } while (this.pending && !this.paused);
    } finally {
      this.running = false;
    }
  }

  /** Stops new saves and waits until a running one has finished. */
  async pause(): Promise<void> {
    this.paused = true;
    while (this.running) await new Promise((resolve) => setTimeout(resolve, PAUSE_POLL_MS));
  }

  resume(): void {
    const wanted = this.pending;
    this.paused = false;
    this.pending = false;
    if ((wanted || this.dirtyFlag) && this.host.autosave()) void this.run();
  }

  /**
   * Runs `action` once the open note's changes are safe. Resolves with
   * whether the action ran.
   */
  async guard(action: () => void): Promise<boolean> {
    const note = this.host.note();
    if (!this.dirtyFlag || !note) {
      action();
      return true;
    }
    if (this.host.autosave()) {
      if (!(await this.saveNow())) return false;
      action();
      return true;
    }
    const choice = await this.host.askLeave();
    if (choice === "cancel") return false;
    if (choice === "discard") {
      this.markClean();
      await this.commands.clearRecovery(note.path).catch(() => undefined);
      action();
      return true;
    }
    if (!(await this.saveNow())) return false;
    action();
    return true;
  }

  /**
   * The program ends without anyone to ask (the desktop session ends): the
   * open note's changes are saved when auto-save is on and the save finishes
   * within `limitMs`; otherwise (auto-save off, a failed or slow save) they
   * go to a recovery file, which the next start offers.
   */
  async secure(limitMs: number): Promise<void> {
    const note = this.host.note();
    if (!note || note.read_only || !this.dirtyFlag) return;
    if (this.host.autosave()) {
      let timer: ReturnType<typeof setTimeout> | undefined;
      const late = new Promise<boolean>((resolve) => {
        timer = setTimeout(() => resolve(false), limitMs);
      });
      const saved = await Promise.race([this.saveNow().catch(() => false), late]);
      clearTimeout(timer);
      if (saved && !this.dirtyFlag) return;
    }
    const current = this.host.note() ?? note;
    await this.commands.writeRecovery(current.path, current).catch(() => undefined);
  }

  /** The frame's flush: saves when there is something to save. */
  async flush(): Promise<void> {
    if (this.dirtyFlag) await this.saveNow();
  }

  /** Undoes `dispose` when the same shell mounts again. */
  revive(): void {
    this.disposed = false;
  }

  dispose(): void {
    this.disposed = true;
    this.cancelTimer();
    if (this.justSavedTimer) clearTimeout(this.justSavedTimer);
    this.justSavedTimer = null;
  }
}

/** What the close handler needs of the window and the page. */
export interface CloseDeps {
  saver: Pick<NoteSaver, "dirty" | "guard">;
  hasNote(): boolean;
  autosave(): boolean;
  /** Shows the window again: the host hides it before asking. */
  show(): Promise<unknown>;
  close(): Promise<unknown>;
  flags: { __tnCloseForDirty?: boolean };
}

/**
 * The shell's side of a close request. With unsaved changes it holds the
 * frame's close flow (the window flag), makes the changes safe and then asks
 * for the close again; that second request passes through to the frame.
 */
export function createCloseHandler(deps: CloseDeps): { onCloseRequested(): void; dispose(): void } {
  let closing = false;
  let timer: ReturnType<typeof setTimeout> | null = null;
  let gone = false;
  return {
    onCloseRequested() {
      if (gone || closing || !deps.saver.dirty || !deps.hasNote()) return;
      deps.flags.__tnCloseForDirty = true;
      // The question needs the window the host hid for the close.
      if (!deps.autosave()) deps.show().catch(() => undefined);
      void (async () => {
        let ran = false;
        try {
          ran = await deps.saver.guard(() => {
            deps.flags.__tnCloseForDirty = false;
            closing = true;
            const done = () => {
              timer = setTimeout(() => {
                timer = null;
                closing = false;
              }, CLOSING_CLEAR_MS);
            };
            deps.close().then(done, done);
          });
        } finally {
          if (!ran) {
            deps.flags.__tnCloseForDirty = false;
            if (!gone) deps.show().catch(() => undefined);
          }
        }
      })();
    },
    dispose() {
      gone = true;
      if (timer) clearTimeout(timer);
      deps.flags.__tnCloseForDirty = false;
    },
  };
}
