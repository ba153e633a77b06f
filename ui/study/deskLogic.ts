// The study desk's decisions without a page: which notes it lists and checks,
// the texts it sends for "Write it here" and "Make cards", what "Save as
// note" writes, and the texts of its status lines.

import type { NoteSummary, SearchHit } from "../app/api";
import { ATTACHMENT_NOTICE, hitSnippet, studySheetPrompt, type StudyDepth, type StudyTask } from "../ask/studyPrompts";

export interface DeskNote {
  path: string;
  title: string;
  text: string;
  checked: boolean;
  /** A search snippet (search mode). */
  why?: string;
  /** The notebook's name (search mode). */
  notebook?: string;
}

export type DeskMode = "notebook" | "given" | "search";

export const SEARCH_LIMIT = 24;
export const NO_NOTE = "Check at least one note.";
export const NO_TYPED =
  "The checked notes have no typed text. Send them beside the note instead: the chat gets the pages as PDFs.";
export const CARDS_UNREADABLE = "The reply didn't include cards the app could read. The text is below.";
export const REVIEW_UNREADABLE = "The review didn't come back in a form the app could read. Submit again.";

export function deskMode(notebookPath: string | undefined, initialPaths: readonly string[]): DeskMode {
  if (notebookPath) return "notebook";
  return initialPaths.length > 0 ? "given" : "search";
}

/** A notebook's notes: the given ones checked, or the only one when none is given. */
export function notebookEntries(notes: readonly NoteSummary[], initialPaths: readonly string[]): DeskNote[] {
  const given = new Set(initialPaths);
  return notes.map((n) => ({
    path: n.path,
    title: n.display_title || n.title || "Untitled",
    text: "",
    checked: given.has(n.path) || (initialPaths.length === 0 && notes.length === 1),
  }));
}

/** One checked entry per note, the first hit winning, at most 24. */
export function searchEntries(hits: readonly SearchHit[]): DeskNote[] {
  const seen = new Set<string>();
  const entries: DeskNote[] = [];
  for (const hit of hits) {
    if (seen.has(hit.note_path)) continue;
    seen.add(hit.note_path);
    entries.push({
      path: hit.note_path,
      title: hit.note_title || "Untitled",
      text: "",
      checked: true,
      why: hitSnippet(hit),
      notebook: hit.notebook_name,
    });
    if (entries.length === SEARCH_LIMIT) break;
  }
  return entries;
}

/** The entries the list shows: in search mode all, otherwise those matching the topic. */
export function shownEntries(entries: readonly DeskNote[], topic: string, mode: DeskMode): DeskNote[] {
  const q = topic.trim().toLowerCase();
  if (mode === "search" || !q) return [...entries];
  return entries.filter((e) => e.title.toLowerCase().includes(q) || e.text.toLowerCase().includes(q));
}

/** Runs `work` over the items, `limit` at a time, in order of starting. */
export async function eachLimited<T>(items: readonly T[], limit: number, work: (item: T) => Promise<void>) {
  let next = 0;
  const lane = async () => {
    while (next < items.length) await work(items[next++]);
  };
  await Promise.all(Array.from({ length: Math.min(limit, items.length) }, lane));
}

const notesPart = (prompt: string, marker: string) => {
  const at = prompt.indexOf(marker);
  return at >= 0 ? prompt.slice(at) : "";
};

/**
 * What "Write it here" sends: the notes pasted (typed ones only) after the
 * prompt box's text, or the whole pasted prompt when the box is blank. With
 * `attach` the notes go along as files too, because a long block pastes only
 * its head and points at the file.
 */
export function writeRequest(
  box: string,
  notes: readonly DeskNote[],
  choice: { topic: string; depth: StudyDepth; task: StudyTask },
): { text: string; attach: string[] } {
  const typed = notes.filter((n) => n.checked && n.text.trim() !== "");
  const built = studySheetPrompt({ ...choice, notes: typed, attached: false });
  const part = notesPart(built.prompt, "Notes:\n");
  let text = built.prompt;
  if (box.trim()) {
    const at = box.indexOf(ATTACHMENT_NOTICE);
    text = (at >= 0 ? box.slice(0, at).trimEnd() : box) + "\n\n" + part;
  }
  return { text, attach: built.pastedAll ? [] : typed.map((n) => n.path) };
}

/** What "Make cards" sends: an edited box's text before the built notes, else the built prompt. */
export function cardsRequest(box: string, edited: boolean, built: string, hasNotes: boolean): string {
  if (!edited || !hasNotes || !box.trim()) return built;
  return box.trim() + "\n\n" + notesPart(built, "Notes:");
}

export function savedTitle(topic: string, notes: readonly DeskNote[]): string {
  return topic.trim() || notes.find((n) => n.checked)?.title || "Study sheet";
}

interface SummaryRun {
  text: string;
  b?: boolean;
  size: number;
}

export interface SummaryBlock {
  kind: "p";
  align: "left";
  bullet?: string;
  runs: SummaryRun[];
}

/** The result, one paragraph a line: headings bold at 18 or 14, "- " and "* " lines bulleted, the rest plain. */
export function summaryBlocks(result: string): SummaryBlock[] {
  return result.split("\n").map((line) => {
    const t = line.trim();
    const heading = /^(#{1,3})\s+(.*)$/.exec(t);
    if (heading)
      return { kind: "p", align: "left", runs: [{ text: heading[2], b: true, size: heading[1] === "#" ? 18 : 14 }] };
    if (t.startsWith("- ") || t.startsWith("* "))
      return { kind: "p", align: "left", bullet: "disc", runs: [{ text: t.slice(2), size: 12 }] };
    return { kind: "p", align: "left", runs: [{ text: line, size: 12 }] };
  });
}

export function hex16(): string {
  return crypto.randomUUID().replace(/-/g, "").slice(0, 16);
}

export function keptStatus(pct: number, notes: number): string {
  return (
    pct +
    "% · kept in the quiz history of " +
    (notes === 1 ? "the note" : notes + " notes") +
    " (Study → Review results)."
  );
}

/** The line under "Prepare": what the Ask pane will get. */
export function prepareLine(checked: readonly DeskNote[], host: string): string {
  if (checked.length === 0) return "Prepare opens Ask and attaches the checked notes as PDF and Markdown.";
  const what = checked.length === 1 ? "“" + checked[0].title + "”" : checked.length + " notes";
  return (
    "Prepare opens Ask and attaches " +
    what +
    " as PDF and Markdown. Check the message, then press Enter in " +
    host +
    "."
  );
}

/** Whether the desk starts making cards by itself once the notes have loaded. */
export function shouldAutoStart(images: number, notes: readonly DeskNote[]): boolean {
  if (images > 0) return true;
  return notes.some(
    (n) => n.checked && (n.text.trim() !== "" || (/[/\\]/.test(n.path) && n.path.toLowerCase().endsWith(".note"))),
  );
}

// ---- layout -----------------------------------------------------------------

/** The left column's width: 280 px up to the body's width less 300 (1100 when not measured). */
export function clampLeft(width: number, bodyWidth: number): number {
  return Math.max(280, Math.min(width, (bodyWidth > 0 ? bodyWidth : 1100) - 300));
}

/** The choices' height: 180 px up to the column's height less 160 (800 when not measured). */
export function clampChoices(height: number, columnHeight: number): number {
  return Math.max(180, Math.min(height, (columnHeight > 0 ? columnHeight : 800) - 160));
}

export interface PopBox {
  x: number;
  y: number;
  w: number;
  h: number;
}

export function popOutBox(viewW: number, viewH: number): PopBox {
  return { x: Math.max(24, viewW - 580), y: 64, w: 540, h: Math.min(740, Math.max(420, viewH - 110)) };
}

/** A dragged floating window stays reachable: its bar within the viewport. */
export function movePop(box: PopBox, x: number, y: number, viewW: number, viewH: number): PopBox {
  return {
    ...box,
    x: Math.min(Math.max(8, x), viewW - 160),
    y: Math.min(Math.max(8, y), viewH - 80),
  };
}

export function resizePop(box: PopBox, w: number, h: number): PopBox {
  return { ...box, w: Math.max(340, w), h: Math.max(280, h) };
}
