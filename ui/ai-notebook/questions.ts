// Asking the linked AI notebook: the study prompt, waiting for the answer,
// bringing it onto the page or into the Methods note, the cited source, the
// answer language and the requests the note's context menu leaves for the
// panel.

import { activityList } from "../app/activity/activityList";
import { api, type NotePayload } from "../app/api";
import { sendWindowEvent } from "../app/windowEvents";
import { markdownToBlocks } from "../ask/answerRenderer";
import { readStore, writeStore } from "../ask/runner";
import { parseLanguages } from "../ask/studyPrompts";
export { requestStudyAsk, takeStudyRequest as takePending, type StudyRequest } from "../ask/studyRequest";
import { highestZ, newId, objectsOf, withObjects, type CanvasObject, type TextObject } from "../editor/model";
import { ACTIVITY, notebookFolderOf } from "./panelLogic";
import { Refusal, requireNote, startTask, type PanelContext } from "./panelTasks";

export type Mode = "explain" | "method" | "practice";
export const POLL_MS = 1500;
export const ANSWER_MS = 240_000;
export const TOO_LONG = "Gemini Notebook is taking too long.";
export const TRANSCRIBE =
  "Transcribe what is written or drawn in the picture as Markdown, with formulas as LaTeX. Reply with the transcription only.";

const WANTS: Record<Mode, string> = {
  explain: "They want to understand this.",
  method:
    "They want to learn the method behind it. Say when it applies, give the steps as a short numbered checklist, point out the usual traps and, if a worked solution is shown, map its lines onto the steps.",
  practice: "Give them a similar problem with different numbers to solve by hand, and do not give the answer yet.",
};

export interface PromptParts {
  course: string | null;
  about: string;
  looked: string;
  words: string;
  mode: Mode;
  language: string | null;
}

export function studyPrompt(p: PromptParts): string {
  return [
    "You are helping a student with their course" +
      (p.course ? ` "${p.course}"` : "") +
      ". Use the course sources and their notation and conventions, and say where things come from.",
    p.about ? "About the student: " + p.about : "",
    p.looked ? "They are looking at:\n" + p.looked : "",
    p.words ? "In their words: " + p.words : "",
    WANTS[p.mode],
    "Work out what would help most right now and answer in that form. If the goal is unclear, ask one short question first.",
    p.language ? `Answer in ${p.language}.` : "",
  ]
    .filter((s) => s !== "")
    .join("\n\n");
}

/** The profile's languages and the current choice (the first when the stored one is not listed). */
export function answerLanguages(): { list: string[]; current: string | null } {
  const list = parseLanguages(readStore("tn.study.languages"));
  const chosen = (readStore("tn.study.language") ?? "").trim();
  return { list, current: list.includes(chosen) ? chosen : (list[0] ?? null) };
}

export function nextLanguage(): string | null {
  const { list, current } = answerLanguages();
  if (list.length === 0) return null;
  const next = list[(list.indexOf(current ?? "") + 1) % list.length];
  writeStore("tn.study.language", next);
  return next;
}

const sleep = (ms: number) => new Promise<void>((r) => setTimeout(r, ms));

/** The answer count the page shows now. */
export async function answerCount(): Promise<number> {
  return (await api.gnbReply()).count;
}

/** Polls until a newer answer is complete; fails after 240 s. */
export async function waitForAnswer(before: number): Promise<void> {
  const end = Date.now() + ANSWER_MS;
  for (;;) {
    await sleep(POLL_MS);
    const r = await api.gnbReply();
    if (r.count > before && r.done && !r.busy) return;
    if (Date.now() >= end) throw new Error(TOO_LONG);
  }
}

/** Waits for the pane with a notebook; an open pane without one is taken after the 13th check. */
export async function waitForPane(): Promise<boolean> {
  for (let check = 1; check <= 20; check++) {
    const state = await api.gnbState().catch(() => null);
    if (state?.open && typeof state.id === "string" && state.id !== "") return true;
    if (state?.open && check > 13) return true;
    await sleep(300);
  }
  return false;
}

export interface LookSources {
  /** The text selected in the note. */
  selection(): string;
  /** The transcription of a selected canvas area; empty when none. */
  area(): Promise<string>;
}

/** What the question is about: the pending text, the selection, a transcribed area, or nothing. */
export async function lookedAt(mode: Mode, requestText: string | null, look: LookSources): Promise<string> {
  if (mode === "practice") return "";
  if (requestText && requestText.trim()) return requestText;
  const selected = look.selection();
  if (selected) return selected;
  return await look.area();
}

export interface AskOptions {
  mode: Mode;
  words: string;
  requestText: string | null;
  look: LookSources;
  course: string | null;
}

export async function askInMode(ctx: PanelContext, o: AskOptions): Promise<void> {
  startTask("Gemini Notebook · working", false);
  const before = await answerCount();
  const looked = await lookedAt(o.mode, o.requestText, o.look);
  const about = (readStore("tn.study.about") ?? "").trim();
  const text = studyPrompt({
    course: o.course,
    about,
    looked,
    words: o.words.trim(),
    mode: o.mode,
    language: answerLanguages().current,
  });
  await api.gnbAsk(text);
  activityList.updateActivity(ACTIVITY, { title: "Gemini Notebook · answering" });
  await waitForAnswer(before);
  activityList.finishActivity(ACTIVITY, { detail: "Answered" });
  ctx.say("Answered. To note puts it on the page.");
}

export async function toNote(ctx: PanelContext): Promise<void> {
  const answer = await api.gnbLastAnswer();
  sendWindowEvent("tn:insert-markdown", answer);
  ctx.say("Put on the page.");
}

/** Shows the cited PDF; its failures are shown, not logged. */
export async function showSource(ctx: PanelContext): Promise<void> {
  let title: string;
  try {
    title = await api.gnbShowSource();
  } catch (error) {
    throw new Refusal(String(error instanceof Error ? error.message : error));
  }
  const found = await new Promise<boolean>((resolve) => {
    const timer = setTimeout(() => resolve(false), 400);
    sendWindowEvent("tn:show-cited", {
      title,
      done: (hit) => {
        clearTimeout(timer);
        resolve(hit);
      },
    });
  });
  ctx.say(found ? "Showing that PDF." : "That PDF isn't in this note.");
}

/** The Methods note's new text window: at x 72, below every object, above them all. */
export function methodWindow(objects: readonly CanvasObject[], heading: string, answer: string): TextObject {
  let y = 40;
  for (const o of objects) y = Math.max(y, o.y + 220);
  return {
    id: newId("t"),
    type: "text",
    x: 72,
    y,
    z: Math.max(1, highestZ(objects) + 1),
    width: 640,
    blocks: markdownToBlocks(`# ${heading}\n\n${answer}`),
  };
}

function addMethod(note: NotePayload, heading: string, answer: string): NotePayload {
  const objects = objectsOf(note);
  return withObjects(note, [...objects, methodWindow(objects, heading, answer)]);
}

/** Asks the shell to change the open note; false when that note is not open or cannot change. */
function editOpenNote(notePath: string, edit: (note: NotePayload) => NotePayload): Promise<boolean> {
  return new Promise((resolve) => {
    const timer = setTimeout(() => resolve(false), 2000);
    sendWindowEvent("tn:edit-note", {
      notePath,
      edit,
      done: (ok) => {
        clearTimeout(timer);
        resolve(ok);
      },
    });
  });
}

/**
 * Appends the last answer to the folder's Methods note. When that note is
 * the open one the shell adds the window and saves: a write behind the
 * editor would be lost at its next save.
 */
export async function saveMethod(ctx: PanelContext, words: string, openNote: () => string | null): Promise<void> {
  const note = requireNote(ctx);
  const answer = await api.gnbLastAnswer();
  const heading = words.trim() || "Method";
  const folder = notebookFolderOf(note.path);
  if (!folder) throw new Refusal("Open a saved note first.");
  const book = await api.openNotebook(folder);
  const isMethods = (t: string | null | undefined) => (t ?? "").trim().toLowerCase() === "methods";
  let path = book.notes.find((n) => isMethods(n.display_title) || isMethods(n.title))?.path;
  if (!path) {
    const created = await api.createNote(folder);
    path = await api.renameNote(created.path, "Methods");
  }
  if (openNote() === path) {
    if (!(await editOpenNote(path, (n) => addMethod(n, heading, answer)))) {
      throw new Error("The Methods note is open but couldn't take the answer.");
    }
  } else {
    const loaded = await api.loadNote(path);
    if (loaded.read_only) throw new Error("The Methods note is read-only.");
    await api.saveNote(addMethod(loaded, heading, answer));
  }
  ctx.say("Saved in Methods.");
}
