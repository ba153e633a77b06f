// The panel's tasks that send sources and link the course: each reports
// through the activity entry "study-notebook" and the pane's status line, and
// every failure goes through one error handling (log, activity, status).

import { activityList } from "../app/activity/activityList";
import { api, type GnbSibling, type GnbUploadResult, type NoteSummary } from "../app/api";
import { errorText } from "../common/errors";
import {
  ACTIVITY,
  NO_NOTE,
  courseMessage,
  linkMessage,
  newestNotes,
  notebookFolderOf,
  uploadMessage,
  uploadSummary,
  type CurrentNote,
} from "./panelLogic";

export interface PanelContext {
  note(): CurrentNote | null;
  say(text: string): void;
}

/** A user-facing refusal: shown in the status line only, nothing logged. */
export class Refusal extends Error {}

const cancelAction = () => void api.gnbCancel().catch(() => undefined);

export function startTask(title: string, cancel = true): void {
  activityList.startActivity(ACTIVITY, { kind: "ai", title, ...(cancel ? { cancel: cancelAction } : {}) });
}

/** A task's failure: into the log, the activity ends in error with a way to the log, and the status line. */
export async function handleError(ctx: PanelContext, error: unknown): Promise<void> {
  const text = errorText(error);
  if (error instanceof Refusal) {
    ctx.say(text);
    return;
  }
  let logPath: string | null = null;
  try {
    logPath = await api.gnbLog(text);
  } catch {
    // The log is a help for later; the user still sees the text.
  }
  const reveal = logPath ? () => void api.revealPath(logPath).catch(() => undefined) : undefined;
  if (!activityList.hasActivity(ACTIVITY))
    activityList.startActivity(ACTIVITY, { kind: "ai", title: "Gemini Notebook" });
  activityList.failActivity(ACTIVITY, text, reveal);
  ctx.say(text);
}

export function requireNote(ctx: PanelContext): CurrentNote {
  const note = ctx.note();
  if (!note) throw new Refusal(NO_NOTE);
  return note;
}

function finishUpload(r: GnbUploadResult): void {
  activityList.finishActivity(ACTIVITY, { detail: uploadSummary(r) });
}

export async function addNotes(ctx: PanelContext): Promise<void> {
  const note = requireNote(ctx);
  startTask("Gemini Notebook · adding notes");
  const r = await api.gnbAddNotes([note.path]);
  finishUpload(r);
  ctx.say(uploadMessage(r));
}

export interface SiblingChoice {
  sibling: GnbSibling | null;
  also: boolean;
}

export async function addCourse(ctx: PanelContext, choice: SiblingChoice): Promise<void> {
  const note = requireNote(ctx);
  startTask("Gemini Notebook · adding the course");
  const folder = notebookFolderOf(note.path);
  const notes: NoteSummary[] = folder ? [...(await api.openNotebook(folder)).notes] : [];
  const sib = choice.sibling;
  if (sib && (sib.linked || choice.also)) {
    if (!sib.linked) await api.gnbRemember(note.path, true);
    notes.push(...(await api.openNotebook(sib.path)).notes);
  }
  const { paths, total } = newestNotes(notes);
  const r = await api.gnbAddNotes(paths);
  finishUpload(r);
  ctx.say(courseMessage(r, total));
}

export async function addMedia(ctx: PanelContext, items: { key: string; name: string }[]): Promise<void> {
  startTask("Gemini Notebook · adding sources");
  const r = await api.gnbAddMedia(items);
  finishUpload(r);
  ctx.say(uploadMessage(r));
}

/** Links the course to the AI notebook open in the pane; answers whether the sibling was linked too. */
export async function link(ctx: PanelContext, choice: SiblingChoice): Promise<boolean> {
  const note = requireNote(ctx);
  const also = !!choice.sibling && choice.also;
  const r = await api.gnbRemember(note.path, also);
  ctx.say(linkMessage(r.title, also && choice.sibling ? choice.sibling.name : null));
  return also;
}
