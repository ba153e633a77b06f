// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import * as bridge from "../ask/testing/fakeBridge";
import type { AskArgs, AskResult } from "../ask/runner";

vi.mock("../app/bridge", async () => await import("../ask/testing/fakeBridge"));

/** The fake quick-ask runner: canned replies in order, every request kept. */
const runner = vi.hoisted(() => ({ asked: [] as AskArgs[], replies: [] as string[] }));
vi.mock("../ask/runner", async (original) => ({
  ...(await original<typeof import("../ask/runner")>()),
  ask: async (args: AskArgs): Promise<AskResult> => {
    runner.asked.push(args);
    const text = runner.replies.shift() ?? "";
    args.onText?.(text);
    return { text, url: null, thinking: null };
  },
}));

import { setCoverSender } from "../app/dialogs/coverNativeViews";
import { setStudyMenuActions, type StudyDeskProps } from "../app/screens";
import { buttonByText, click, render, type Rendered } from "../app/testing/render";
import { sendWindowEvent } from "../app/windowEvents";
import { chosenHost, resetStoresForTest } from "../ask/runner";
import { StudyMenu } from "../ask/StudyMenu";
import { QuizResults } from "./QuizResults";
import { QuizScopeDialog } from "./QuizScopeDialog";
import { registerOpenNoteQuizStore } from "./quizStore";
import { StudyDesk } from "./StudyDesk";

const settle = async () => {
  for (let i = 0; i < 8; i++) await act(async () => await new Promise((r) => setTimeout(r, 0)));
};

const text = (t: string) => ({ type: "text", x: 0, y: 0, blocks: [{ kind: "p", runs: [{ text: t }] }] });
const ink = { type: "drawing", x: 0, y: 0, item: { kind: "stroke" } };
const summary = (path: string, title: string) => ({ path, title, display_title: title, created: "", modified: "" });

/** Notes on a fake disk: path → canvas objects. */
function disk(notes: Record<string, unknown[]>) {
  bridge.answer("load_note", ({ path }) => {
    const objects = notes[path as string];
    if (!objects) throw "missing";
    const title = (path as string).split("/").pop()!.replace(".note", "");
    return { path, title, display_title: title, doc: { canvas: { objects } }, read_only: false };
  });
  bridge.answer("open_notebook", () => ({
    path: "/nb",
    name: "nb",
    notes: Object.keys(notes).map((p) => summary(p, p.split("/").pop()!.replace(".note", ""))),
  }));
}

let shown: Rendered | null = null;
const deskProps = (over: Partial<StudyDeskProps> = {}): StudyDeskProps => ({
  notePaths: [],
  onClose: () => undefined,
  onToast: () => undefined,
  onOpenNote: () => undefined,
  onAskHere: () => undefined,
  ...over,
});
const checkedBoxes = () => [...document.querySelectorAll<HTMLInputElement>(".study-note input")].map((b) => b.checked);

function type(input: HTMLInputElement | HTMLTextAreaElement, value: string) {
  const setter = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(input), "value")!.set!;
  act(() => {
    setter.call(input, value);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

beforeEach(() => {
  localStorage.clear();
  bridge.resetBridge();
  resetStoresForTest();
  runner.asked.length = 0;
  runner.replies.length = 0;
  setCoverSender(async () => undefined);
  vi.stubGlobal("requestAnimationFrame", (fn: FrameRequestCallback) => setTimeout(() => fn(0), 0));
});
afterEach(() => {
  shown?.unmount();
  shown = null;
  registerOpenNoteQuizStore(null);
  setStudyMenuActions(null);
});

describe("the study desk", () => {
  it.each([
    [{ "/nb/One.note": [text("a")] }, [true]],
    [{ "/nb/One.note": [text("a")], "/nb/Two.note": [text("b")] }, [false, false]],
  ])("checks the only note of a notebook, none of two", async (notes, want) => {
    disk(notes);
    shown = render(<StudyDesk {...deskProps({ notebookPath: "/nb" })} />);
    await settle();
    expect(checkedBoxes()).toEqual(want);
  });

  it("lists one entry per note for search hits", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    const hits = Array.from({ length: 30 }, (_, i) => ({
      note_path: "/n/" + (i % 10) + ".note",
      note_title: "N" + (i % 10),
      notebook_name: "nb",
      notebook_path: null,
      snippet: "  hit\n  " + i,
      score: 1,
    }));
    bridge.answer("search_global", () => hits);
    bridge.answer("load_note", () => {
      throw "unreadable";
    });
    shown = render(<StudyDesk {...deskProps()} />);
    type(document.querySelector(".study-topic input")!, "lift");
    await act(async () => vi.advanceTimersByTime(300));
    vi.useRealTimers();
    await settle();
    expect(checkedBoxes()).toHaveLength(10);
    expect(document.querySelector(".study-note-why")!.textContent).toBe("hit 0");
  });

  it("refuses to write from handwriting only, and runs nothing", async () => {
    disk({ "/nb/Ink.note": [ink] });
    shown = render(<StudyDesk {...deskProps({ notebookPath: "/nb" })} />);
    await settle();
    click(buttonByText(document.body, "Write it here"));
    await settle();
    expect(document.querySelector(".study-error")!.textContent).toBe(
      "The checked notes have no typed text. Send them beside the note instead: the chat gets the pages as PDFs.",
    );
    expect(runner.asked).toEqual([]);
  });

  it("attaches the checked notes when the pasted block is cut, and saves the reply as a note", async () => {
    disk({ "/nb/A.note": [text("a".repeat(15_000))], "/nb/B.note": [text("b".repeat(15_000))] });
    runner.replies.push("# T\n- a\nb");
    let opened: [string, string | undefined] | null = null;
    shown = render(
      <StudyDesk
        {...deskProps({ notebookPath: "/nb", notePaths: ["/nb/A.note", "/nb/B.note"] })}
        onOpenNote={(p, nb) => (opened = [p, nb])}
      />,
    );
    await settle();
    click(buttonByText(document.body, "Write it here"));
    await settle();
    expect(runner.asked).toHaveLength(1);
    expect(runner.asked[0].notePaths).toEqual(["/nb/A.note", "/nb/B.note"]);
    expect(runner.asked[0].text).toContain("[The rest is in the attached notes file. Treat that file as the source.]");
    expect(document.querySelector(".study-status")!.textContent).toBe(
      "Done. Save it as a PDF or as a note, or copy it.",
    );

    bridge.answer("create_note", () => summary("/nb/Untitled.note", "Untitled"));
    bridge.answer("rename_note", ({ newTitle }) => "/nb/" + newTitle + ".note");
    disk({ "/nb/Summary — A.note": [text("old")] });
    click(buttonByText(document.body, "Save as note"));
    await settle();
    expect(bridge.callsOf("rename_note")[0]).toEqual({ path: "/nb/Untitled.note", newTitle: "Summary — A" });
    const saved = bridge.callsOf("save_note_info")[0].payload as { doc: { canvas: { objects: unknown[] } } };
    const [object] = saved.doc.canvas.objects as { id: string; blocks: unknown[] }[];
    expect(object).toMatchObject({ type: "text", x: 72, y: 56, z: 1, width: 680 });
    expect(object.id).toMatch(/^t_[0-9a-f]{16}$/);
    expect(object.blocks).toEqual([
      { kind: "p", align: "left", runs: [{ text: "T", b: true, size: 18 }] },
      { kind: "p", align: "left", bullet: "disc", runs: [{ text: "a", size: 12 }] },
      { kind: "p", align: "left", runs: [{ text: "b", size: 12 }] },
    ]);
    expect(opened).toEqual(["/nb/Summary — A.note", "/nb"]);
  });

  it("shows an unreadable cards reply as text and stores nothing; a failed review keeps the answers", async () => {
    disk({ "/nb/A.note": [text("lift")] });
    runner.replies.push("Sorry, no cards.");
    shown = render(
      <StudyDesk {...deskProps({ notePaths: ["/nb/A.note"], quiz: { scope: "note", count: 5, kind: "mixed" } })} />,
    );
    await settle();
    click(buttonByText(document.body, "Make cards"));
    await settle();
    expect(document.querySelector(".study-error")!.textContent).toBe(
      "The reply didn't include cards the app could read. The text is below.",
    );
    expect(document.querySelector(".study-result-text")!.textContent).toContain("Sorry, no cards.");

    runner.replies.push('<<<TESSARINE_CARDS>>>{"cards":[{"id":"1","question":"Q?","answer":"K"}]}<<<END>>>');
    click(buttonByText(document.body, "Make cards"));
    await settle();
    expect(document.querySelector(".quiz-pos")!.textContent).toBe("1 of 1");
    type(document.querySelector(".quiz-answer")!, "my answer");
    runner.replies.push("Can't grade.");
    click(buttonByText(document.body, "Submit for review"));
    await settle();
    expect(document.querySelector(".study-error")!.textContent).toBe(
      "The review didn't come back in a form the app could read. Submit again.",
    );
    expect(document.querySelector<HTMLTextAreaElement>(".quiz-answer")!.value).toBe("my answer");
    expect(bridge.callsOf("save_note_info")).toEqual([]);

    runner.replies.push('{"reviews":[{"id":"1","mark":"correct","note":"ok"}],"recap":"Good."}');
    click(buttonByText(document.body, "Submit for review"));
    await settle();
    const saves = bridge.callsOf("save_note_info");
    expect(saves).toHaveLength(1);
    const history = (saves[0].payload as { doc: { canvas: { quizHistory: { answers: unknown }[] } } }).doc.canvas
      .quizHistory;
    expect(history).toHaveLength(1);
    expect(history[0].answers).toEqual({ "1": "my answer" });
    expect(document.querySelector(".study-status")!.textContent).toBe(
      "100% · kept in the quiz history of the note (Study → Review results).",
    );
  });
});

describe("the quiz setup and the study menu", () => {
  const pressed = (label: string) => buttonByText(document.body, label).getAttribute("aria-pressed");

  it("starts on Choose notes… without a note, on Selection with an area", () => {
    localStorage.setItem("tn.quiz.prefs", '{"scope":"note"}');
    shown = render(
      <QuizScopeDialog hasNote={false} hasArea={false} onChoose={() => undefined} onClose={() => undefined} />,
    );
    expect(pressed("Choose notes…")).toBe("true");
    expect(document.querySelector(".modal-actions .primary")!.textContent).toBe("Pick notes");
    shown.unmount();
    shown = render(<QuizScopeDialog hasNote hasArea onChoose={() => undefined} onClose={() => undefined} />);
    expect(pressed("Selection")).toBe("true");
    expect(document.querySelector(".modal-actions .primary")!.textContent).toBe("Make cards");
  });

  it("stores the choices when it starts", () => {
    const chosen: unknown[] = [];
    shown = render(
      <QuizScopeDialog hasNote hasArea={false} onChoose={(c) => chosen.push(c)} onClose={() => undefined} />,
    );
    click(buttonByText(document.body, "15"));
    click(buttonByText(document.body, "In chat, one at a time"));
    expect(document.querySelector(".modal-actions .primary")!.textContent).toBe("Start in chat");
    click(document.querySelector(".modal-actions .primary"));
    expect(chosen).toEqual([{ scope: "note", count: 15, kind: "mixed", chat: true }]);
    expect(JSON.parse(localStorage.getItem("tn.quiz.prefs")!)).toEqual({
      count: 15,
      kind: "mixed",
      scope: "note",
      chat: true,
    });
  });

  const actions = { toggleAsk: vi.fn(), quizMe: vi.fn(), studySheet: vi.fn(), reviewResults: vi.fn(), askOpen: false };

  it("chooses ChatGPT with 2 and stays open; Review results waits for a note", async () => {
    setStudyMenuActions(actions);
    shown = render(<StudyMenu />);
    act(() => sendWindowEvent("tn:study-menu"));
    await settle();
    const menu = document.querySelector<HTMLElement>(".study-menu")!;
    const review = menu.querySelector<HTMLButtonElement>('[data-key="R"]')!;
    expect(review.disabled).toBe(true);
    expect(review.title).toBe("Open a note to see its quizzes");
    act(() => menu.dispatchEvent(new KeyboardEvent("keydown", { key: "2", bubbles: true })));
    expect(chosenHost()).toBe("chatgpt");
    expect(document.querySelector(".study-menu")).not.toBeNull();
    expect(menu.style.top).toBe("64px");
    expect(menu.style.left).toBe(innerWidth / 2 - 150 + "px");

    act(() => menu.dispatchEvent(new KeyboardEvent("keydown", { key: "s", bubbles: true })));
    expect(actions.studySheet).toHaveBeenCalled();
    expect(document.querySelector(".study-menu")).toBeNull();
  });

  it("counts the open note's quizzes", async () => {
    setStudyMenuActions(actions);
    registerOpenNoteQuizStore({
      path: "/n/a.note",
      title: "A",
      history: [{} as never, {} as never],
      write: () => true,
    });
    shown = render(<StudyMenu />);
    act(() => sendWindowEvent("tn:study-menu", { x: 20, y: 30 }));
    await settle();
    const review = document.querySelector<HTMLButtonElement>('[data-key="R"]')!;
    expect(review.textContent).toContain("Review results (2)");
    expect(review.disabled).toBe(false);
    act(() => sendWindowEvent("tn:study-menu"));
    expect(document.querySelector(".study-menu")).toBeNull();
  });
});

describe("quiz results", () => {
  const record = (id: string, at: string, marks: string[], extra: object = {}) => ({
    id,
    at,
    host: "chatgpt",
    kind: "why",
    count: marks.length,
    scope: "notes",
    notes: ["A", "B"],
    cards: marks.map((_, i) => ({ id: String(i + 1), topic: "", question: "Q" + i, answer: "K" + i })),
    answers: { "1": "mine" },
    report: { reviews: marks.map((mark, i) => ({ id: String(i + 1), mark, note: "" })), recap: "", focus: [] },
    ...extra,
  });

  it("lists the newest first, shows it marked, and removes it through the store", () => {
    const writes: unknown[] = [];
    registerOpenNoteQuizStore({
      path: "/n/a.note",
      title: "Week 1",
      history: [
        record("q_old", "2026-03-01T09:05:00Z", ["correct"]),
        record("q_new", "2026-03-02T10:07:00Z", ["correct", "partial", "incorrect", "incorrect"], { topic: "lift" }),
      ] as never,
      write: (r, id) => (writes.push([r, id]), true),
    });
    shown = render(<QuizResults onClose={() => undefined} />);
    expect(document.querySelector(".modal-title")!.textContent).toBe("Quiz results · Week 1");
    const rows = [...document.querySelectorAll(".quiz-result")].map((r) => [...r.children].map((c) => c.textContent));
    expect(rows[0][0]).toBe("38%");
    expect(rows[0][1]).toMatch(/ · 4 cards · Why & conditions$/);
    expect(rows[0][2]).toBe("1 correct · 1 partial · 2 wrong · ChatGPT · 2 notes · lift");
    expect(rows[1][0]).toBe("100%");
    expect(document.querySelector(".quiz-result.on strong")!.textContent).toBe("38%");
    expect(document.querySelector(".quiz-filters")!.textContent).toContain("All 4");
    click(buttonByText(document.body, "Remove from history"));
    expect(writes).toEqual([[null, "q_new"]]);
  });

  it("says when the note has none", () => {
    registerOpenNoteQuizStore({ path: "/n/a.note", title: "A", history: [], write: () => true });
    shown = render(<QuizResults onClose={() => undefined} />);
    expect(document.querySelector(".modal-body")!.textContent).toBe(
      "No marked quizzes on this note yet. Study → Quiz me makes one; it is kept here once it is marked.",
    );
  });
});
