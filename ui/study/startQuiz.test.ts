// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from "vitest";
import type { AreaRender } from "../ask/capture/areaCapture";
import { resetStoresForTest, setChosenHost } from "../ask/runner";
import { chatQuizPrompt } from "../ask/studyPrompts";
import { clampChoices, clampLeft, movePop, popOutBox, resizePop } from "./deskLogic";
import { NOT_DRAWN, startQuiz, type QuizStartContext } from "./startQuiz";

const area = { key: "/n/a.note", x: 0, y: 0, w: 100, h: 80 };
const drawn: AreaRender = {
  previewB64: "AAAA",
  filePaths: ["/c/1.png", "/c/2.png"],
  map: { note: "/n/a.note", area, shots: [] },
};

function context(over: Partial<QuizStartContext> = {}) {
  const seen: [string, unknown][] = [];
  const ctx: QuizStartContext = {
    note: { path: "/n/a.note", title: "A" },
    notebook: { path: "/n", name: "N" },
    area,
    toast: (t) => seen.push(["toast", t]),
    openDesk: (r) => seen.push(["desk", r]),
    openAsk: (r) => seen.push(["ask", r]),
    openQuickCard: (c) => (seen.push(["card", c]), true),
    renderArea: async () => drawn,
    ...over,
  };
  return { ctx, seen };
}

beforeEach(() => {
  localStorage.clear();
  resetStoresForTest();
  setChosenHost("gemini");
});

describe("starting a quiz", () => {
  it("opens the desk for notes, with the notebook and the open note", async () => {
    const { ctx, seen } = context();
    await startQuiz({ scope: "notes", count: 5, kind: "why", chat: false }, ctx);
    expect(seen).toEqual([
      [
        "desk",
        {
          notebookPath: "/n",
          notebookName: "N",
          notePaths: ["/n/a.note"],
          quiz: { count: 5, kind: "why", scope: "notes" },
        },
      ],
    ]);
  });

  it("sends the chat quiz for the note in the Ask pane, or starts cards on it", async () => {
    let { ctx, seen } = context();
    await startQuiz({ scope: "note", count: 10, kind: "mixed", chat: true }, ctx);
    expect(seen).toEqual([
      [
        "ask",
        {
          host: "gemini",
          notePaths: ["/n/a.note"],
          question: chatQuizPrompt({ count: 10, kind: "mixed", area: false }),
          send: true,
        },
      ],
    ]);
    ({ ctx, seen } = context());
    await startQuiz({ scope: "note", count: 10, kind: "mixed", chat: false }, ctx);
    expect(seen[0][1]).toMatchObject({ notePaths: ["/n/a.note"], quiz: { scope: "note", autoStart: true } });
  });

  it("draws the area for cards or a quick card, and says so when it cannot", async () => {
    let { ctx, seen } = context();
    await startQuiz({ scope: "area", count: 5, kind: "recall", chat: false }, ctx);
    expect(seen).toEqual([
      ["toast", "Drawing the selection…"],
      [
        "desk",
        {
          notePaths: [],
          quiz: {
            count: 5,
            kind: "recall",
            scope: "area",
            images: drawn.filePaths,
            areaNote: "/n/a.note",
            areaTitle: "A",
            autoStart: true,
          },
        },
      ],
    ]);
    ({ ctx, seen } = context());
    await startQuiz({ scope: "area", count: 5, kind: "recall", chat: true }, ctx);
    expect(seen[1][1]).toMatchObject({
      question: chatQuizPrompt({ count: 5, kind: "recall", area: true }),
      imagePaths: drawn.filePaths,
      imagePreview: "data:image/png;base64,AAAA",
      area,
    });
    for (const renderArea of [async () => null, async () => Promise.reject(new Error("x"))]) {
      ({ ctx, seen } = context({ renderArea }));
      await startQuiz({ scope: "area", count: 5, kind: "recall", chat: false }, ctx);
      expect(seen.at(-1)).toEqual(["toast", NOT_DRAWN]);
      expect(seen).toHaveLength(2);
    }
  });
});

describe("desk layout", () => {
  it.each([
    [100, 1000, 280],
    [900, 1000, 700],
    [900, 0, 800],
  ])("left column %i in a body of %i is %i", (w, body, want) => expect(clampLeft(w, body)).toBe(want));

  it("keeps the choices and the floating window in bounds", () => {
    expect(clampChoices(50, 700)).toBe(180);
    expect(clampChoices(900, 0)).toBe(640);
    expect(popOutBox(1600, 1000)).toEqual({ x: 1020, y: 64, w: 540, h: 740 });
    expect(popOutBox(500, 400)).toEqual({ x: 24, y: 64, w: 540, h: 420 });
    const box = popOutBox(1600, 1000);
    expect(movePop(box, -50, 5000, 1600, 1000)).toMatchObject({ x: 8, y: 920 });
    expect(resizePop(box, 10, 10)).toMatchObject({ w: 340, h: 280 });
  });
});
