// @vitest-environment jsdom
// The panel's deciding parts: course uploads, summaries, following the pane
// and progress, against a fake bridge.

import { beforeEach, describe, expect, it, vi } from "vitest";
import * as bridge from "../ask/testing/fakeBridge";

vi.mock("../app/bridge", async () => await import("../ask/testing/fakeBridge"));

import { activityList } from "../app/activity/activityList";
import { BROKEN, followTick, freshFollow, progressFields, uploadSummary } from "./panelLogic";
import { addCourse, handleError } from "./panelTasks";

const NOTE = "/home/u/Physics/Lecture 3.note";

beforeEach(() => {
  bridge.resetBridge();
  activityList.removeActivity("study-notebook");
});

describe("uploads", () => {
  it("sends the newest 50 of a 73-note course in one call and says so", async () => {
    const notes = Array.from({ length: 73 }, (_, i) => ({
      path: `/home/u/Physics/n${i}.note`,
      title: `n${i}`,
      display_title: `n${i}`,
      created: new Date(Date.UTC(2026, 0, 1) + i * 60_000).toISOString(),
      modified: "",
      empty_named: false,
    }));
    bridge.answer("open_notebook", () => ({ path: "/home/u/Physics", name: "Physics", notes }));
    bridge.answer("gnb_add_notes", () => ({ uploaded: 50, replaced: 0, skipped: 0, cancelled: false }));
    const said: string[] = [];
    await addCourse(
      { note: () => ({ path: NOTE, title: "Lecture 3" }), say: (t) => said.push(t) },
      { sibling: null, also: true },
    );
    const sent = bridge.callsOf("gnb_add_notes");
    expect(sent).toHaveLength(1);
    const paths = sent[0].notePaths as string[];
    expect(paths).toHaveLength(50);
    expect(paths[0]).toBe("/home/u/Physics/n72.note");
    expect(paths.at(-1)).toBe("/home/u/Physics/n23.note");
    expect(said).toEqual(["50 sent Newest 50 of 73."]);
    expect(activityList.list()[0]).toMatchObject({ id: "study-notebook", state: "done", detail: "50 sent" });
  });

  it.each([
    [{ uploaded: 0, replaced: 0, cancelled: true }, "Stopped"],
    [{ uploaded: 2, replaced: 0, cancelled: true }, "Stopped. 2 sent"],
    [{ uploaded: 3, replaced: 1, cancelled: false }, "3 sent, 1 replaced"],
    [{ uploaded: 0, replaced: 0, cancelled: false }, "Nothing new"],
  ])("summarises %o as %s", (result, text) => {
    expect(uploadSummary(result)).toBe(text);
  });

  it("logs a failure, ends the activity in error with the log at hand, and shows the text", async () => {
    bridge.answer("gnb_log", () => "/cache/gnb/log.txt");
    activityList.startActivity("study-notebook", { kind: "ai", title: "t" });
    const said: string[] = [];
    await handleError({ note: () => null, say: (t) => said.push(t) }, "Couldn't read this note.");
    expect(bridge.callsOf("gnb_log")).toEqual([{ line: "Couldn't read this note." }]);
    const entry = activityList.list()[0];
    expect(entry).toMatchObject({ state: "error", detail: "Couldn't read this note." });
    entry.open?.();
    expect(bridge.callsOf("reveal_path")).toEqual([{ path: "/cache/gnb/log.txt" }]);
    expect(said).toEqual(["Couldn't read this note."]);
  });
});

describe("following the pane", () => {
  it("tells of another account's notebook once per folder, after three ticks", async () => {
    bridge.answer("gnb_state", () => ({ open: true, id: "nb1", tab: "chat", source: "", broken: true }));
    bridge.answer("gnb_linked", () => ({ url: null }));
    const s = freshFollow();
    const said: string[] = [];
    for (let i = 0; i < 6; i++) await followTick(s, NOTE, (t) => said.push(t));
    expect(said).toEqual([BROKEN]);
    await followTick(s, "/home/u/Maths/a.note", (t) => said.push(t));
    await followTick(s, "/home/u/Maths/a.note", (t) => said.push(t));
    expect(said).toEqual([BROKEN]);
    await followTick(s, "/home/u/Maths/a.note", (t) => said.push(t));
    expect(said).toEqual([BROKEN, BROKEN]);
    expect(bridge.callsOf("gnb_sync")).toEqual([]);
  });

  it("syncs a view that stayed three ticks, once, and again after a change that stays", async () => {
    let tab = "chat";
    bridge.answer("gnb_state", () => ({ open: true, id: "nb1", tab, source: "s1" }));
    bridge.answer("gnb_linked", () => ({ url: "https://notebook.test/notebook/nb1" }));
    const s = freshFollow();
    for (let i = 0; i < 5; i++) await followTick(s, NOTE, () => undefined);
    expect(bridge.callsOf("gnb_sync")).toEqual([{ notePath: NOTE }]);
    tab = "studio";
    for (let i = 0; i < 2; i++) await followTick(s, NOTE, () => undefined);
    expect(bridge.callsOf("gnb_sync")).toHaveLength(1);
    await followTick(s, NOTE, () => undefined);
    expect(bridge.callsOf("gnb_sync")).toHaveLength(2);
    expect(bridge.callsOf("gnb_open_linked")).toEqual([]);
  });

  it("opens the linked notebook when the pane shows another, or none", async () => {
    bridge.answer("gnb_linked", () => ({ url: "https://notebook.test/notebook/mine" }));
    bridge.answer("gnb_state", () => ({ open: true, id: "other", tab: "chat", source: "" }));
    await followTick(freshFollow(), NOTE, () => undefined);
    bridge.answer("gnb_state", () => ({ open: true }));
    const s = freshFollow();
    await followTick(s, NOTE, () => undefined);
    await followTick(s, NOTE, () => undefined);
    expect(bridge.callsOf("gnb_open_linked")).toEqual([{ notePath: NOTE }, { notePath: NOTE }]);
  });
});

describe("progress", () => {
  it.each([
    [
      { done: 3, total: 12, name: "x" },
      { progress: 0.25, detail: "4 / 12 · x" },
    ],
    [
      { done: 12, total: 12, name: "" },
      { progress: 1, detail: "12 / 12" },
    ],
    [
      { done: 0, total: 1, name: "a.pdf" },
      { progress: 0, detail: "a.pdf" },
    ],
    [{ done: 0, total: 0, name: "a.pdf" }, null],
  ])("%o reads %o", (p, fields) => {
    expect(progressFields(p)).toEqual(fields);
  });
});
