// What starting a quiz does once the quiz setup closes, by scope: the study
// desk in quiz mode, the Ask pane with the chat quiz, or the selection drawn
// into pictures for a quick-ask card or the desk.

import type { AskOpenRequest, NoteAreaRef, QuizScopeChoice, StudyDeskProps } from "../app/screens";
import type { AreaRender } from "../ask/capture/areaCapture";
import { PNG_URL } from "../ask/capture/areaCapture";
import { chosenHost } from "../ask/runner";
import { chatQuizPrompt } from "../ask/studyPrompts";

export type DeskRequest = Pick<StudyDeskProps, "notebookPath" | "notebookName" | "notePaths" | "quiz">;

export interface QuizStartContext {
  /** The open note, when one is shown. */
  note: { path: string; title: string } | null;
  notebook: { path: string; name: string } | null;
  area: NoteAreaRef | null;
  toast: (text: string) => void;
  openDesk: (request: DeskRequest) => void;
  openAsk: (request: AskOpenRequest) => void;
  openQuickCard: (card: { id: string; [key: string]: unknown }) => boolean;
  renderArea: (area: NoteAreaRef) => Promise<AreaRender | null>;
}

export const DRAWING = "Drawing the selection…";
export const NOT_DRAWN = "The selection couldn't be drawn. Try This note instead.";

export async function startQuiz(choice: QuizScopeChoice, ctx: QuizStartContext): Promise<void> {
  const { count, kind } = choice;
  const notebook = ctx.notebook ? { notebookPath: ctx.notebook.path, notebookName: ctx.notebook.name } : {};
  if (choice.scope === "notes") {
    ctx.openDesk({ ...notebook, notePaths: ctx.note ? [ctx.note.path] : [], quiz: { count, kind, scope: "notes" } });
    return;
  }
  const note = ctx.note;
  if (!note) return;
  if (choice.scope === "note") {
    if (choice.chat)
      ctx.openAsk({
        host: chosenHost(),
        notePaths: [note.path],
        question: chatQuizPrompt({ count, kind, area: false }),
        send: true,
      });
    else ctx.openDesk({ ...notebook, notePaths: [note.path], quiz: { count, kind, scope: "note", autoStart: true } });
    return;
  }
  if (!ctx.area) return;
  ctx.toast(DRAWING);
  let drawn: AreaRender | null = null;
  try {
    drawn = await ctx.renderArea(ctx.area);
  } catch {
    drawn = null;
  }
  if (!drawn || drawn.filePaths.length === 0) {
    ctx.toast(NOT_DRAWN);
    return;
  }
  if (choice.chat) {
    ctx.openQuickCard({
      id: String(Date.now()),
      question: chatQuizPrompt({ count, kind, area: true }),
      selection: "",
      imagePath: drawn.filePaths[0],
      imagePaths: drawn.filePaths,
      areaMap: drawn.map,
      imagePreview: PNG_URL + drawn.previewB64,
      area: ctx.area,
    });
    return;
  }
  ctx.openDesk({
    notePaths: [],
    quiz: {
      count,
      kind,
      scope: "area",
      images: drawn.filePaths,
      areaNote: note.path,
      areaTitle: note.title,
      autoStart: true,
    },
  });
}
