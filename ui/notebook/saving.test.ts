import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { NoteCreated, NotePayload } from "../app/api";
import { createCloseHandler, NoteSaver, savablePayload, type LeaveChoice } from "./saving";

function note(extra: Partial<NotePayload> = {}): NotePayload {
  return {
    path: "/nb/Week 1.note",
    title: "Week 1",
    display_title: "Week 1",
    empty_named: false,
    created: "2026-01-01T00:00:00.000Z",
    modified: "2026-01-01T00:00:00.000Z",
    doc: { canvas: { objects: [] } },
    media: {},
    ...extra,
  };
}

interface Rig {
  saver: NoteSaver;
  current: { note: NotePayload | null };
  saveNote: ReturnType<typeof vi.fn>;
  writeRecovery: ReturnType<typeof vi.fn>;
  clearRecovery: ReturnType<typeof vi.fn>;
  toast: ReturnType<typeof vi.fn>;
  settings: { autosave: boolean };
  /** A user edit: a new document, then the saver hears of it. */
  edit(): void;
}

function rig(start: NotePayload | null = note(), answerDelay = 0): Rig {
  const current = { note: start };
  const settings = { autosave: true };
  const saveNote = vi.fn(
    (payload: NotePayload) =>
      new Promise<NoteCreated>((resolve) =>
        setTimeout(
          () =>
            resolve({
              path: payload.path,
              title: payload.title,
              empty_named: false,
              created: payload.created,
              modified: "2026-02-02T00:00:00.000Z",
            }),
          answerDelay,
        ),
      ),
  );
  const writeRecovery = vi.fn(() => Promise.resolve(null));
  const clearRecovery = vi.fn(() => Promise.resolve(null));
  const toast = vi.fn();
  const saver = new NoteSaver(
    { saveNote, writeRecovery, clearRecovery },
    {
      note: () => current.note,
      update: (fn) => {
        if (current.note) current.note = fn(current.note);
      },
      autosave: () => settings.autosave,
      toast,
      askLeave: () => Promise.resolve<LeaveChoice>("cancel"),
    },
  );
  const edit = () => {
    if (current.note) current.note = { ...current.note, doc: { ...current.note.doc } };
    saver.changed();
  };
  return { saver, current, saveNote, writeRecovery, clearRecovery, toast, settings, edit };
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date(2026, 0, 5, 10, 0, 0));
});
afterEach(() => {
  vi.useRealTimers();
});

describe("the auto-save timer", () => {
  it("waits for changes to stop: 20 changes 500 ms apart give one save 5000 ms after the last", async () => {
    const r = rig();
    for (let i = 0; i < 20; i++) {
      r.edit();
      await vi.advanceTimersByTimeAsync(500);
    }
    expect(r.saveNote).not.toHaveBeenCalled();
    // 500 ms of the 5000 have already passed since the last change.
    await vi.advanceTimersByTimeAsync(4499);
    expect(r.saveNote).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(r.saveNote).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(20000);
    expect(r.saveNote).toHaveBeenCalledTimes(1);
    expect(r.saver.dirty).toBe(false);
    expect(r.clearRecovery).toHaveBeenCalledWith("/nb/Week 1.note");
  });

  it("holds off while a pointer is down and for 5 s after its release", async () => {
    const r = rig();
    r.edit();
    r.saver.pointerPressed();
    await vi.advanceTimersByTimeAsync(20000);
    expect(r.saveNote).not.toHaveBeenCalled();
    r.saver.pointerReleased(0);
    await vi.advanceTimersByTimeAsync(4900);
    expect(r.saveNote).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(100);
    expect(r.saveNote).toHaveBeenCalledTimes(1);
  });

  it("writes a recovery file instead when auto-save is off", async () => {
    const r = rig();
    r.settings.autosave = false;
    r.edit();
    await vi.advanceTimersByTimeAsync(5000);
    expect(r.saveNote).not.toHaveBeenCalled();
    expect(r.writeRecovery).toHaveBeenCalledWith("/nb/Week 1.note", r.current.note);
    expect(r.saver.status()).toBe("unsaved");
  });

  it("never saves, writes no recovery and shows no status for a read-only note", async () => {
    const r = rig(note({ read_only: true }));
    r.edit();
    r.saver.pageLeaving();
    await vi.advanceTimersByTimeAsync(10000);
    expect(await r.saver.saveNow()).toBe(true);
    r.settings.autosave = false;
    r.edit();
    await vi.advanceTimersByTimeAsync(10000);
    expect(r.saveNote).not.toHaveBeenCalled();
    expect(r.writeRecovery).not.toHaveBeenCalled();
    expect(r.saver.status()).toBe("");
  });
});

describe("save now", () => {
  it("on failure toasts the error, writes recovery and stays dirty", async () => {
    const r = rig();
    r.saveNote.mockImplementation(() => Promise.reject("This note was renamed or deleted."));
    r.edit();
    expect(await r.saver.saveNow()).toBe(false);
    expect(r.toast).toHaveBeenCalledWith("Save failed: This note was renamed or deleted.");
    expect(r.writeRecovery).toHaveBeenCalledWith("/nb/Week 1.note", r.current.note);
    expect(r.saver.dirty).toBe(true);
    expect(r.saver.status()).toBe("unsaved");
    expect(r.clearRecovery).not.toHaveBeenCalled();
  });

  it("keeps the note unsaved and its recovery file when it changed during the save", async () => {
    const r = rig(note(), 1000);
    r.edit();
    const saving = r.saver.saveNow();
    expect(r.saver.status()).toBe("saving");
    await vi.advanceTimersByTimeAsync(400);
    r.edit();
    await vi.advanceTimersByTimeAsync(600);
    expect(await saving).toBe(true);
    expect(r.saver.status()).toBe("unsaved");
    expect(r.clearRecovery).not.toHaveBeenCalled();
    // The answer's dates are merged, the newer document stays.
    expect(r.current.note?.modified).toBe("2026-02-02T00:00:00.000Z");
  });

  it("shows Saved for 2 s after a clean save", async () => {
    const r = rig();
    r.edit();
    const saving = r.saver.saveNow();
    await vi.advanceTimersByTimeAsync(0);
    await saving;
    expect(r.saver.status()).toBe("saved");
    await vi.advanceTimersByTimeAsync(1999);
    expect(r.saver.status()).toBe("saved");
    await vi.advanceTimersByTimeAsync(1);
    expect(r.saver.status()).toBe("");
  });

  it("drops an answer that arrives after another note was opened", async () => {
    const r = rig(note(), 500);
    r.edit();
    const saving = r.saver.saveNow();
    r.current.note = note({ path: "/nb/Other.note", title: "Other" });
    r.saver.loaded();
    await vi.advanceTimersByTimeAsync(500);
    expect(await saving).toBe(true);
    expect(r.current.note.path).toBe("/nb/Other.note");
    expect(r.current.note.modified).toBe("2026-01-01T00:00:00.000Z");
    expect(r.clearRecovery).not.toHaveBeenCalled();
  });

  it("sends the disk stamp, keeps the answer's one and names a kept copy in a toast", async () => {
    const loadedStamp = { size: 10, modified_ns: "1", sha256: "aa" };
    const writtenStamp = { size: 12, modified_ns: "2", sha256: "bb" };
    const r = rig(note({ disk_stamp: loadedStamp }), 500);
    r.saveNote.mockImplementation((payload: NotePayload) =>
      Promise.resolve({
        path: payload.path,
        title: payload.title,
        empty_named: false,
        created: payload.created,
        modified: "2026-02-02T00:00:00.000Z",
        disk_stamp: writtenStamp,
        changed_on_disk_copy: "/nb/Week 1 (changed on disk).note",
      }),
    );
    r.edit();
    expect(await r.saver.saveNow()).toBe(true);
    expect(r.saveNote.mock.calls[0][0].disk_stamp).toEqual(loadedStamp);
    expect(r.current.note?.disk_stamp).toEqual(writtenStamp);
    expect(r.toast).toHaveBeenCalledWith(
      'This note had changed on disk since it was opened. Your version was saved; the version on disk was kept as "Week 1 (changed on disk).note".',
    );
    expect(r.saver.status()).toBe("saved");

    // Told also when the user has opened another note meanwhile; the other note keeps its own stamp.
    r.toast.mockClear();
    r.edit();
    const saving = r.saver.saveNow();
    r.current.note = note({ path: "/nb/Other.note", disk_stamp: loadedStamp });
    r.saver.loaded();
    await saving;
    expect(r.toast).toHaveBeenCalledTimes(1);
    expect(r.current.note.disk_stamp).toEqual(loadedStamp);
  });

  it("leaves PDF objects still being read out of the payload", () => {
    const payload = savablePayload(
      note({
        doc: {
          canvas: {
            objects: [
              { id: "a", type: "pdf", pending: true },
              { id: "b", type: "text" },
            ],
          },
        },
      }),
    );
    expect((payload.doc.canvas as { objects: { id: string }[] }).objects.map((o) => o.id)).toEqual(["b"]);
  });
});

describe("the runner", () => {
  it("never overlaps two saves and repeats once for requests made meanwhile", async () => {
    const r = rig(note(), 1000);
    r.edit();
    void r.saver.run();
    void r.saver.run();
    void r.saver.run();
    expect(r.saveNote).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(1000);
    expect(r.saveNote).toHaveBeenCalledTimes(2);
    await vi.advanceTimersByTimeAsync(5000);
    expect(r.saveNote).toHaveBeenCalledTimes(2);
  });

  it("pausing waits for the running save; resuming saves a dirty note", async () => {
    const r = rig(note(), 1000);
    r.edit();
    void r.saver.run();
    let paused = false;
    void r.saver.pause().then(() => (paused = true));
    await vi.advanceTimersByTimeAsync(500);
    expect(paused).toBe(false);
    await vi.advanceTimersByTimeAsync(600);
    expect(paused).toBe(true);
    r.edit();
    void r.saver.run();
    expect(r.saveNote).toHaveBeenCalledTimes(1);
    r.saver.resume();
    expect(r.saveNote).toHaveBeenCalledTimes(2);
  });
});

describe("the leave guard and the close request", () => {
  it("with auto-save off asks; Discard cleans, clears recovery and runs the action", async () => {
    const r = rig();
    r.settings.autosave = false;
    const asks: LeaveChoice[] = ["cancel", "discard"];
    (r.saver as unknown as { host: { askLeave: () => Promise<LeaveChoice> } }).host.askLeave = () =>
      Promise.resolve(asks.shift()!);
    r.edit();
    const action = vi.fn();
    expect(await r.saver.guard(action)).toBe(false);
    expect(action).not.toHaveBeenCalled();
    expect(await r.saver.guard(action)).toBe(true);
    expect(action).toHaveBeenCalledTimes(1);
    expect(r.saver.dirty).toBe(false);
    expect(r.clearRecovery).toHaveBeenCalledWith("/nb/Week 1.note");
    expect(r.saveNote).not.toHaveBeenCalled();
  });

  it("holds the frame's close while saving, then asks for the close again", async () => {
    const r = rig(note(), 100);
    r.edit();
    const flags: { __tnCloseForDirty?: boolean } = {};
    const close = vi.fn(() => Promise.resolve());
    const show = vi.fn(() => Promise.resolve());
    const handler = createCloseHandler({
      saver: r.saver,
      hasNote: () => true,
      autosave: () => true,
      show,
      close,
      flags,
    });
    handler.onCloseRequested();
    expect(flags.__tnCloseForDirty).toBe(true);
    await vi.advanceTimersByTimeAsync(100);
    expect(r.saveNote).toHaveBeenCalledTimes(1);
    expect(close).toHaveBeenCalledTimes(1);
    expect(flags.__tnCloseForDirty).toBe(false);
    // The second request is the frame's to handle.
    r.edit();
    handler.onCloseRequested();
    expect(flags.__tnCloseForDirty).toBe(false);
    expect(show).not.toHaveBeenCalled();
  });

  it("after a failed save lets go of the close and shows the window again", async () => {
    const r = rig();
    r.saveNote.mockImplementation(() => Promise.reject("disk full"));
    r.edit();
    const flags: { __tnCloseForDirty?: boolean } = {};
    const close = vi.fn(() => Promise.resolve());
    const show = vi.fn(() => Promise.resolve());
    const handler = createCloseHandler({
      saver: r.saver,
      hasNote: () => true,
      autosave: () => true,
      show,
      close,
      flags,
    });
    handler.onCloseRequested();
    await vi.advanceTimersByTimeAsync(10);
    expect(close).not.toHaveBeenCalled();
    expect(show).toHaveBeenCalledTimes(1);
    expect(flags.__tnCloseForDirty).toBe(false);
    expect(r.toast).toHaveBeenCalledWith("Save failed: disk full");
  });
});

describe("the end of the session", () => {
  it.each([
    { what: "a quick save with auto-save on", autosave: true, delay: 100, saved: true, recovery: false },
    { what: "a save slower than the limit", autosave: true, delay: 10000, saved: true, recovery: true },
    { what: "auto-save off: nothing is saved unasked", autosave: false, delay: 0, saved: false, recovery: true },
  ])("$what", async ({ autosave, delay, saved, recovery }) => {
    const r = rig(note(), delay);
    r.settings.autosave = autosave;
    r.edit();
    const securing = r.saver.secure(3000);
    await vi.advanceTimersByTimeAsync(3000);
    await securing;
    expect(r.saveNote).toHaveBeenCalledTimes(saved ? 1 : 0);
    if (recovery) expect(r.writeRecovery).toHaveBeenCalledWith("/nb/Week 1.note", r.current.note);
    else expect(r.writeRecovery).not.toHaveBeenCalled();
  });

  it("writes the edits of a failed save as recovery, and leaves a clean note alone", async () => {
    const r = rig();
    r.saveNote.mockImplementation(() => Promise.reject("disk full"));
    r.edit();
    await r.saver.secure(3000);
    expect(r.writeRecovery).toHaveBeenLastCalledWith("/nb/Week 1.note", r.current.note);

    const clean = rig();
    await clean.saver.secure(3000);
    expect(clean.saveNote).not.toHaveBeenCalled();
    expect(clean.writeRecovery).not.toHaveBeenCalled();
  });
});
