// @vitest-environment jsdom
// Podcast jobs: giving up, file names, downloads and placement on the note,
// with a fake bridge, a fake shell and fake timers.

import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import * as bridge from "../ask/testing/fakeBridge";

vi.mock("../app/bridge", async () => await import("../ask/testing/fakeBridge"));

import { activityList } from "../app/activity/activityList";
import { onWindowEvent, type PlaceFileAnswer } from "../app/windowEvents";
import {
  DAY_MS,
  NEVER_FINISHED,
  NOTE_GONE,
  podcastFileName,
  readJobs,
  runJob,
  saveJob,
  type PodcastJob,
} from "./podcasts";

const NOTE = "/home/u/Physics/Lecture 3.note";
const FILE = { key: "media/0123456789abcdef.m4a", name: "Week 3.m4a", mime: "audio/mp4", size: 5000 };
const podcast = () => activityList.list().find((e) => e.id === "podcast");
let stopShell: (() => void) | null = null;

/** The notebook shell's answer to "tn:place-file"; null stays silent. */
function shellAnswers(answer: PlaceFileAnswer | null): void {
  stopShell = onWindowEvent("tn:place-file", (d) => {
    if (answer) d.done?.(answer);
  });
}

function job(extra: Partial<PodcastJob> = {}): PodcastJob {
  return { id: "pjob", notePath: NOTE, course: "Physics", known: [], started: Date.now(), ...extra };
}

beforeEach(() => {
  localStorage.clear();
  bridge.resetBridge();
  activityList.removeActivity("podcast");
  vi.useFakeTimers();
});
afterEach(() => {
  stopShell?.();
  stopShell = null;
  vi.useRealTimers();
});

describe("podcast jobs", () => {
  it("gives up a job older than a day", async () => {
    saveJob(job({ started: Date.now() - DAY_MS - 3_600_000 }));
    await runJob(job(), false, { openNote: () => null });
    expect(podcast()).toMatchObject({ state: "error", detail: NEVER_FINISHED });
    expect(readJobs()).toEqual([]);
  });

  it.each([
    ["Week 3", "x", "Week 3.m4a"],
    ["Week 3", "audio.MP3", "Week 3.mp3"],
    ["Week 3.wav", "a.m4a", "Week 3.m4a"],
    ["  ", "a.ogg", "Audio overview.ogg"],
  ])("names %s downloaded as %s %s", (title, name, out) => {
    expect(podcastFileName(title, name)).toBe(out);
  });

  it("waits for a ready overview, downloads it and stores the file with the job", async () => {
    const j = job({ known: ["Old"], url: "https://notebook.test/notebook/nb1" });
    saveJob(j);
    let polls = 0;
    bridge.answer("gnb_state", () => ({ open: true, id: "nb1" }));
    bridge.answer("gnb_podcast_ready", () => (++polls < 2 ? null : "Week 3"));
    bridge.answer("gnb_podcast_download", () => {
      setTimeout(
        () => bridge.emit("gnb-download", { key: FILE.key, name: "x", mime: "audio/mp4", size: 5000, error: "" }),
        10,
      );
      return null;
    });
    bridge.answer("load_note", () => {
      throw "stop here";
    });
    shellAnswers("other");
    const done = runJob(j, false, { openNote: () => null });
    await vi.advanceTimersByTimeAsync(20_000 + 100);
    expect(bridge.callsOf("gnb_podcast_ready")).toEqual([{ known: ["Old"] }, { known: ["Old"] }]);
    expect(readJobs()[0]).toMatchObject({ title: "Week 3", file: { ...FILE, name: "Week 3.m4a" } });
    expect(podcast()?.detail).toBe(NOTE_GONE);
    activityList
      .list()
      .find((e) => e.id === "podcast")
      ?.cancel?.();
    await vi.advanceTimersByTimeAsync(6000);
    await done;
  });
});

describe("placing the audio", () => {
  it("never edits the open note behind the editor: a silent shell means later", async () => {
    saveJob(job({ file: FILE }));
    shellAnswers(null);
    const done = runJob(job(), false, { openNote: () => NOTE });
    await vi.advanceTimersByTimeAsync(2000);
    expect(podcast()?.detail).toBe("Saving into the note");
    let asked = 0;
    stopShell?.();
    stopShell = onWindowEvent("tn:place-file", (d) => {
      asked++;
      d.done?.("saved");
    });
    await vi.advanceTimersByTimeAsync(4999);
    expect(asked).toBe(0);
    await vi.advanceTimersByTimeAsync(1);
    await done;
    expect(asked).toBe(1);
    expect(bridge.callsOf("load_note")).toEqual([]);
    expect(bridge.callsOf("save_note_info")).toEqual([]);
    expect(podcast()).toMatchObject({ state: "done", detail: "Added to the note" });
    expect(readJobs()).toEqual([]);
  });

  it("puts the audio on a note that is not open: 280 × 72, centred at 200, below the rest, with its media entry", async () => {
    saveJob(job({ file: FILE }));
    shellAnswers("other");
    bridge.answer("load_note", () => ({
      path: NOTE,
      doc: {
        canvas: {
          objects: [
            { id: "t_1", type: "text", x: 0, y: 100, z: 4, width: 300 },
            { id: "i_1", type: "image", x: 0, y: 50, z: 2, width: 100, height: 400 },
          ],
        },
      },
      media: { "media/aaaa.png": { mime: "image/png", size: 1 } },
    }));
    bridge.answer("save_note_info", () => ({}));
    await runJob(job(), false, { openNote: () => "/home/u/Physics/Other.note" });
    const saved = bridge.callsOf("save_note_info")[0].payload as {
      doc: { canvas: { objects: Record<string, unknown>[] } };
      media: Record<string, unknown>;
    };
    const added = saved.doc.canvas.objects[2];
    expect(added).toMatchObject({ type: "file", media: FILE.key, width: 280, height: 72, x: 60, y: 474, z: 5 });
    expect(added.id).toMatch(/^f_[0-9a-f]{16}$/);
    expect(saved.media[FILE.key]).toEqual({ mime: "audio/mp4", size: 5000 });
    expect(saved.media["media/aaaa.png"]).toBeDefined();
    expect(podcast()).toMatchObject({ state: "done", detail: "Added to the note" });
  });

  it("says the note is gone, and a click puts the audio on the open note", async () => {
    saveJob(job({ file: FILE }));
    shellAnswers("other");
    bridge.answer("load_note", () => {
      throw "No such note.";
    });
    let open = "/home/u/Physics/Other.note";
    const done = runJob(job(), false, { openNote: () => open });
    await vi.advanceTimersByTimeAsync(10);
    expect(podcast()?.detail).toBe(NOTE_GONE);
    podcast()?.open?.();
    expect(readJobs()[0].notePath).toBe(open);
    stopShell?.();
    shellAnswers("saved");
    open = readJobs()[0].notePath;
    await vi.advanceTimersByTimeAsync(5000);
    await done;
    expect(podcast()).toMatchObject({ state: "done", detail: "Added to the note" });
  });
});
