// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from "vitest";

vi.mock("../app/bridge", () => ({ invoke: vi.fn(), listen: vi.fn(async () => () => undefined) }));

import { createActivityList } from "../app/activity/activityList";
import type { GitConflict, GitSyncStatus } from "../app/api";
import { invoke } from "../app/bridge";
import { buttonByText, click, render } from "../app/testing/render";
import { ConflictDialog } from "./ConflictDialog";
import { createSyncWatcher, SYNC_ACTIVITY_ID } from "./syncWatcher";

const conflict = (name: string, is_note = true): GitConflict => ({
  path: "/n/" + name,
  name,
  mine: null,
  theirs: "2026-03-07T14:05:00+00:00",
  is_note,
});
const status = (state: string, over: Partial<GitSyncStatus> = {}): GitSyncStatus => ({
  state,
  code: "",
  detail: "",
  at: null,
  conflicts: [],
  ...over,
});

describe("the sync watcher", () => {
  let shown: boolean[];
  let list = createActivityList();
  beforeEach(() => {
    shown = [];
    list = createActivityList();
  });
  const watcher = () => createSyncWatcher(list, { openSettings: () => undefined, showConflicts: (o) => shown.push(o) });
  const entry = () => list.list().find((e) => e.id === SYNC_ACTIVITY_ID);

  it("pops the dialog up once while conflicts shrink", () => {
    const w = watcher();
    w.update(status("conflict", { conflicts: [conflict("a.note"), conflict("b.note")] }));
    w.update(status("conflict", { conflicts: [conflict("b.note")] }));
    expect(shown).toEqual([true]);
    expect(entry()?.state).toBe("error");
    expect(entry()?.detail).toBe("1 file waits for you to pick a version.");
    w.update(status("syncing"));
    expect(shown).toEqual([true, false]);
    expect(entry()?.state).toBe("running");
  });

  it("ends a pass as done, warning or error", () => {
    const w = watcher();
    w.update(status("syncing"));
    w.update(status("ok"));
    expect(entry()?.state).toBe("done");
    expect(entry()?.detail).toBe("Synced");
    w.update(status("ok", { detail: "a.note is 60 MB. GitHub warns above 50 MB." }));
    expect(entry()?.state).toBe("warn");
    w.update(status("error", { code: "too-big", detail: "" }));
    expect(entry()?.detail).toBe(
      "GitHub refused a file over its size limit. Undo the unpushed commit, and the big file stays out of the sync.",
    );
    w.update(status("off"));
    expect(entry()).toBeUndefined();
  });
});

describe("the conflict dialog", () => {
  it("names notes by title beside their folders and resolves one at a time", async () => {
    let finish: (value: unknown) => void = () => undefined;
    vi.mocked(invoke).mockReturnValue(new Promise((resolve) => (finish = resolve)) as never);
    const opened: string[] = [];
    const view = render(
      <ConflictDialog
        conflicts={[conflict("notes/Week 3/Lecture.NOTE"), conflict("data.csv", false)]}
        onClose={() => undefined}
        openNote={(p) => opened.push(p)}
      />,
    );
    const rows = view.container.ownerDocument.querySelectorAll(".sync-conflict");
    expect(rows[0].querySelector("strong")?.textContent).toBe("Lecture");
    expect(rows[0].querySelector("small")?.textContent).toBe(" notes / Week 3");
    expect(rows[1].querySelector("strong")?.textContent).toBe("data.csv");
    expect(() => buttonByText(rows[1], "Open note")).toThrow();
    expect(rows[0].querySelector(".sync-conflict-times")?.textContent).toMatch(/^Repository: /);

    click(buttonByText(rows[0], "Keep theirs"));
    expect(vi.mocked(invoke)).toHaveBeenCalledWith("git_sync_resolve", {
      path: "/n/notes/Week 3/Lecture.NOTE",
      keep: "theirs",
    });
    expect(buttonByText(rows[1], "Keep mine").disabled).toBe(true);
    click(buttonByText(rows[1], "Keep mine"));
    expect(vi.mocked(invoke)).toHaveBeenCalledTimes(1);
    finish(status("syncing"));
    click(buttonByText(rows[0], "Open note"));
    expect(opened).toEqual(["/n/notes/Week 3/Lecture.NOTE"]);
    view.unmount();
  });

  it("counts the objects changed on both sides, never naming their ids, and opens the other computer's version", async () => {
    const copy = "/n/.git/tessarine-versions/Lecture (their edits).note";
    vi.mocked(invoke).mockImplementation((async (command: string) =>
      command === "git_sync_incoming_version" ? copy : null) as never);
    const opened: string[] = [];
    let closed = 0;
    const view = render(
      <ConflictDialog
        conflicts={[conflict("notes/Week 3/Lecture.note"), conflict("notes/b.note")]}
        detail="notes/Week 3/Lecture.note: 2 object(s) changed on both sides (t4, t9) notes/other.note: 1 object(s) changed on both sides (x)"
        onClose={() => closed++}
        openNote={(p) => opened.push(p)}
      />,
    );
    const rows = view.container.ownerDocument.querySelectorAll(".sync-conflict");
    expect(rows[0].querySelector(".sync-conflict-objects")?.textContent).toBe(
      "Changed on both computers: 2 items on the page",
    );
    expect(rows[1].querySelector(".sync-conflict-objects")).toBeNull();
    click(buttonByText(rows[0], "Open their version"));
    expect(vi.mocked(invoke)).toHaveBeenCalledWith("git_sync_incoming_version", {
      path: "/n/notes/Week 3/Lecture.note",
    });
    await vi.waitFor(() => expect(opened).toEqual([copy]));
    expect(closed).toBe(1);
    view.unmount();
  });
});
