import { describe, expect, it } from "vitest";

import type { GitConflict, GitSyncStatus } from "../app/api";
import {
  conflictDisplayName,
  conflictTimes,
  formatSyncTime,
  syncErrorLine,
  syncErrorText,
  syncStatusLine,
} from "./syncText";

const status = (over: Partial<GitSyncStatus>): GitSyncStatus => ({
  state: "idle",
  code: "",
  detail: "",
  at: null,
  conflicts: [],
  ...over,
});
const conflict = (over: Partial<GitConflict>): GitConflict => ({
  path: "/n/x",
  name: "x",
  mine: null,
  theirs: null,
  is_note: false,
  ...over,
});

describe("the sync texts", () => {
  it("reads the status line of every state", () => {
    const at = "2026-03-07T14:05:00+00:00";
    expect(syncStatusLine(status({ state: "syncing", at }))).toBe("Syncing…");
    expect(syncStatusLine(status({ state: "idle" }))).toBe(
      "Not synced yet. It runs the next time Tessarine starts or closes.",
    );
    expect(syncStatusLine(status({ state: "ok", at }))).toBe("Last synced " + formatSyncTime(at));
    expect(formatSyncTime(at)).toMatch(/2026/);
    const three = [conflict({}), conflict({}), conflict({})];
    expect(syncStatusLine(status({ state: "conflict", conflicts: three }))).toBe(
      "3 files wait for you to pick a version.",
    );
    expect(syncStatusLine(status({ state: "conflict", conflicts: [conflict({})] }))).toBe(
      "1 file waits for you to pick a version.",
    );
  });

  it("names errors by code, unknown codes as other", () => {
    expect(syncErrorText("not-repo")).toBe("This folder isn't a git repository. Pick the folder you cloned.");
    expect(syncErrorText("no-git")).toBe("Git isn't installed. Install git, then restart Tessarine.");
    expect(syncErrorText("teapot")).toBe("Sync didn't finish.");
    expect(syncErrorLine(status({ state: "error", code: "offline", detail: "fatal: x" }))).toBe(
      "Couldn't reach the remote. Tessarine tries again next time. — fatal: x",
    );
  });

  it("shows a conflicted note by its title beside its folders", () => {
    expect(conflictDisplayName(conflict({ name: "notes/Week 3/Lecture.NOTE", is_note: true }))).toEqual({
      name: "Lecture",
      folders: "notes / Week 3",
    });
    expect(conflictDisplayName(conflict({ name: "data.csv" }))).toEqual({ name: "data.csv", folders: "" });
    expect(conflictDisplayName(conflict({ name: "a.note", is_note: false })).name).toBe("a.note");
  });

  it("writes only the times there are", () => {
    const theirs = "2026-03-07T14:05:00+01:00";
    expect(conflictTimes(conflict({ theirs }))).toBe("Repository: " + formatSyncTime(theirs));
    expect(formatSyncTime("not a time")).toBe("");
    expect(formatSyncTime(null)).toBe("");
  });
});
