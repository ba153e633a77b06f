// @vitest-environment jsdom
// Asking the AI notebook: the answer wait, what a question holds, the
// Methods note, marking cards and requests left by the context menu.

import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import * as bridge from "../ask/testing/fakeBridge";

vi.mock("../app/bridge", async () => await import("../ask/testing/fakeBridge"));

import { activityList } from "../app/activity/activityList";
import { onWindowEvent } from "../app/windowEvents";
import { NO_CARDS, makeCards, markCards, markingPrompt } from "./cards";
import type { PanelContext } from "./panelTasks";
import {
  TOO_LONG,
  askInMode,
  requestStudyAsk,
  saveMethod,
  studyPrompt,
  takePending,
  waitForAnswer,
  waitForPane,
  type LookSources,
} from "./questions";

const NOTE = "/home/u/Physics/Lecture 3.note";
const said: string[] = [];
const ctx: PanelContext = { note: () => ({ path: NOTE, title: "Lecture 3" }), say: (t) => said.push(t) };
const look: LookSources = { selection: () => "F = m a", area: async () => "an area" };

beforeEach(() => {
  localStorage.clear();
  bridge.resetBridge();
  said.length = 0;
  activityList.removeActivity("study-notebook");
  vi.useFakeTimers();
});
afterEach(() => vi.useRealTimers());

describe("asking", () => {
  it("gives up 240 s after asking", async () => {
    bridge.answer("gnb_reply", () => ({ count: 1, done: false, busy: true }));
    const wait = waitForAnswer(1);
    const failed = expect(wait).rejects.toThrow(TOO_LONG);
    await vi.advanceTimersByTimeAsync(238_500);
    expect(bridge.callsOf("gnb_reply").length).toBe(159);
    await vi.advanceTimersByTimeAsync(1500);
    await failed;
  });

  it("sends the course, the selection and the words, and waits for a finished newer answer", async () => {
    localStorage.setItem("tn.study.languages", "English, Deutsch");
    localStorage.setItem("tn.study.language", "Deutsch");
    let replies = 0;
    bridge.answer("gnb_reply", () =>
      ++replies < 3 ? { count: 2, done: true, busy: false } : { count: 3, done: true, busy: false },
    );
    const run = askInMode(ctx, { mode: "explain", words: " why? ", requestText: null, look, course: "Physics" });
    await vi.advanceTimersByTimeAsync(3000);
    await run;
    const text = bridge.callsOf("gnb_ask")[0].text as string;
    expect(text).toBe(
      [
        'You are helping a student with their course "Physics". Use the course sources and their notation and conventions, and say where things come from.',
        "They are looking at:\nF = m a",
        "In their words: why?",
        "They want to understand this.",
        "Work out what would help most right now and answer in that form. If the goal is unclear, ask one short question first.",
        "Answer in Deutsch.",
      ].join("\n\n"),
    );
    expect(said).toEqual(["Answered. To note puts it on the page."]);
    expect(activityList.list()[0]).toMatchObject({ state: "done", detail: "Answered" });
  });

  it("Practice sends no looked-at text even with a selection", async () => {
    bridge.answer("gnb_reply", () => ({ count: bridge.callsOf("gnb_ask").length, done: true, busy: false }));
    const run = askInMode(ctx, { mode: "practice", words: "", requestText: "pending", look, course: null });
    await vi.advanceTimersByTimeAsync(1500);
    await run;
    const text = bridge.callsOf("gnb_ask")[0].text as string;
    expect(text).not.toContain("They are looking at");
    expect(text).not.toContain("F = m a");
    expect(text.startsWith("You are helping a student with their course. Use")).toBe(true);
  });

  it("builds the prompt without the parts left empty", () => {
    expect(
      studyPrompt({ course: null, about: "", looked: "", words: "", mode: "method", language: null }).split("\n\n"),
    ).toHaveLength(3);
  });
});

describe("Save method", () => {
  const book = (notes: { path: string; title: string; display_title: string }[]) => () => ({
    path: "/home/u/Physics",
    notes,
  });

  it("creates the Methods note when the folder has none", async () => {
    bridge.answer("gnb_last_answer", () => "1. Do it.");
    bridge.answer("open_notebook", book([{ path: NOTE, title: "Lecture 3", display_title: "Lecture 3" }]));
    bridge.answer("create_note", () => ({ path: "/home/u/Physics/Untitled.note" }));
    bridge.answer("rename_note", () => "/home/u/Physics/Methods.note");
    bridge.answer("load_note", () => ({ path: "/home/u/Physics/Methods.note", doc: { canvas: { objects: [] } } }));
    bridge.answer("save_note_info", () => ({}));
    await saveMethod(ctx, "", () => NOTE);
    expect(bridge.calls.map((c) => c.cmd)).toEqual([
      "gnb_last_answer",
      "open_notebook",
      "create_note",
      "rename_note",
      "load_note",
      "save_note_info",
    ]);
    expect(bridge.callsOf("rename_note")).toEqual([{ path: "/home/u/Physics/Untitled.note", newTitle: "Methods" }]);
    const payload = bridge.callsOf("save_note_info")[0].payload as {
      doc: { canvas: { objects: Record<string, unknown>[] } };
    };
    expect(payload.doc.canvas.objects[0]).toMatchObject({ type: "text", x: 72, y: 40, z: 1, width: 640 });
    expect(said).toEqual(["Saved in Methods."]);
  });

  it("goes through the shell when the Methods note is open, never loading or saving it behind the editor", async () => {
    const methods = "/home/u/Physics/Methods.note";
    bridge.answer("gnb_last_answer", () => "Steps.");
    bridge.answer("open_notebook", book([{ path: methods, title: "Methods", display_title: " methods " }]));
    let edited: unknown = null;
    const stop = onWindowEvent("tn:edit-note", (d) => {
      edited = d.edit({
        path: methods,
        doc: { canvas: { objects: [{ id: "t_1", type: "text", x: 0, y: 300, z: 3, width: 10 }] } },
      } as never);
      d.done?.(d.notePath === methods);
    });
    await saveMethod(ctx, "Momentum", () => methods);
    stop();
    expect(bridge.callsOf("load_note")).toEqual([]);
    expect(bridge.callsOf("save_note_info")).toEqual([]);
    const objects = (edited as { doc: { canvas: { objects: Record<string, unknown>[] } } }).doc.canvas.objects;
    expect(objects[1]).toMatchObject({ type: "text", x: 72, y: 520, z: 4, width: 640 });
    expect(said).toEqual(["Saved in Methods."]);
  });
});

describe("cards", () => {
  it("asks for marks in the review block, one Q/Student/Key block per card", () => {
    const text = markingPrompt(
      [
        { id: "1", question: "What is p?", answer: "m v" },
        { id: "2", question: "Units?", answer: "kg m/s" },
      ],
      { "1": "  mass times velocity " },
    );
    expect(text).toContain("<<<TESSARINE_REVIEW>>>");
    expect(text).toContain("\n<<<END>>>\nmark is correct, partial, or incorrect. One review per card.\n\n1. Q: ");
    expect(
      text.endsWith(
        "1. Q: What is p?\nStudent: mass times velocity\nKey: m v\n\n2. Q: Units?\nStudent: (blank)\nKey: kg m/s",
      ),
    ).toBe(true);
  });
});

describe("cards from the sources", () => {
  const reply = (text: string) => {
    bridge.answer("gnb_reply", () => ({ count: bridge.callsOf("gnb_ask").length, done: true, busy: false }));
    bridge.answer("gnb_last_answer", () => text);
  };

  it("asks for eight cards and fails plainly when none can be read", async () => {
    localStorage.setItem("tn.study.languages", "Deutsch");
    reply("Sorry, no block.");
    const run = expect(makeCards()).rejects.toThrow(NO_CARDS);
    await vi.advanceTimersByTimeAsync(1500);
    await run;
    const text = bridge.callsOf("gnb_ask")[0].text as string;
    expect(text).toContain("Write exactly 8 cards.");
    expect(text).toContain("Write the cards in Deutsch.");
  });

  it("keeps the marked quiz in the open note's history", async () => {
    const cards = [{ id: "1", topic: "p", question: "What is p?", answer: "m v" }];
    reply(
      '<<<TESSARINE_REVIEW>>>{"reviews":[{"id":"1","mark":"correct","note":"Yes."}],"recap":"Good.","focus":[]}<<<END>>>',
    );
    bridge.answer("load_note", () => ({ path: NOTE, doc: { canvas: { objects: [] } } }));
    bridge.answer("save_note_info", () => ({}));
    const run = markCards(cards, { "1": "m v" }, NOTE);
    await vi.advanceTimersByTimeAsync(1500);
    const report = await run;
    expect(report.reviews[0]).toMatchObject({ id: "1", mark: "correct" });
    const saved = bridge.callsOf("save_note_info")[0].payload as {
      doc: { canvas: { quizHistory: Record<string, unknown>[] } };
    };
    expect(saved.doc.canvas.quizHistory[0]).toMatchObject({ host: "gemini", kind: "mixed", scope: "note", count: 1 });
    expect(saved.doc.canvas.quizHistory[0].id).toMatch(/^quiz_[0-9a-f]{16}$/);
  });
});

describe("requests from the context menu", () => {
  it("opens the panel, and waits for the pane: an open pane without a notebook is taken after the 13th check", async () => {
    const events: string[] = [];
    const stops = [
      onWindowEvent("tn:notebook-open", () => events.push("open")),
      onWindowEvent("tn:study-ask", () => events.push("ask")),
    ];
    requestStudyAsk({ mode: "explain", text: "x" });
    stops.forEach((s) => s());
    expect(events).toEqual(["open", "ask"]);
    expect(takePending()).toEqual({ mode: "explain", text: "x" });
    expect(takePending()).toBeNull();

    bridge.answer("gnb_state", () => ({ open: true }));
    let ready = false;
    void waitForPane().then((ok) => (ready = ok));
    await vi.advanceTimersByTimeAsync(13 * 300 - 1);
    expect(bridge.callsOf("gnb_state")).toHaveLength(13);
    expect(ready).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(bridge.callsOf("gnb_state")).toHaveLength(14);
    expect(ready).toBe(true);
  });
});
