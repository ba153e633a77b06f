// Marked quizzes kept inside the notes they came from (the canvas member
// "quizHistory"), the open note's quiz store that the notebook shell
// registers, storing a record on several notes, and the remembered quiz and
// brief choices.

import type { Json, JsonObject, NotePayload } from "../app/api";
import { asHost, readJson, writeStore, type ChatHost } from "../ask/runner";
import type { QuizKind, StudyDepth, StudyTask } from "../ask/studyPrompts";
import type { Mark, QuizCard, QuizReport } from "./quizBlocks";

export const HISTORY_LIMIT = 30;

export type QuizScope = "area" | "note" | "notes";

export interface QuizRecord {
  id: string;
  at: string;
  host: ChatHost;
  kind: string;
  count: number;
  scope: QuizScope;
  topic?: string;
  notes: string[];
  cards: QuizCard[];
  answers: Record<string, string>;
  report: QuizReport;
}

/** "q_" and 16 lower-case hexadecimal characters of a random UUID. */
export function newQuizId(uuid: () => string = () => crypto.randomUUID()): string {
  return "q_" + uuid().replace(/-/g, "").toLowerCase().slice(0, 16);
}

export function makeQuizRecord(
  args: Omit<QuizRecord, "id" | "at" | "count" | "topic"> & { topic?: string; now?: Date },
): QuizRecord {
  const topic = (args.topic ?? "").trim();
  return {
    id: newQuizId(),
    at: (args.now ?? new Date()).toISOString(),
    host: args.host,
    kind: args.kind,
    count: args.cards.length,
    scope: args.scope,
    ...(topic ? { topic } : {}),
    notes: args.notes,
    cards: args.cards,
    answers: args.answers,
    report: args.report,
  };
}

/** A record worth keeping: an object with a list of cards and a report. */
export function isQuizRecord(value: unknown): value is QuizRecord {
  if (!value || typeof value !== "object" || Array.isArray(value)) return false;
  const o = value as { cards?: unknown; report?: unknown };
  return Array.isArray(o.cards) && !!o.report && typeof o.report === "object" && !Array.isArray(o.report);
}

export function validHistory(value: unknown): QuizRecord[] {
  return Array.isArray(value) ? value.filter(isQuizRecord) : [];
}

/** The valid records, without the one with `removeId` or the record's id, the record appended, the last 30. */
export function mergeHistory(existing: unknown, record: QuizRecord | null, removeId?: string): QuizRecord[] {
  const drop = new Set([removeId, record?.id].filter((id): id is string => typeof id === "string"));
  const kept = validHistory(existing).filter((r) => !drop.has(r.id));
  if (record) kept.push(record);
  return kept.slice(-HISTORY_LIMIT);
}

/** The note payload with its merged history; the member goes when the list is empty. */
export function withHistory(note: NotePayload, record: QuizRecord | null, removeId?: string): NotePayload {
  const canvas = { ...((note.doc.canvas ?? {}) as JsonObject) };
  const merged = mergeHistory(canvas.quizHistory, record, removeId);
  if (merged.length === 0) delete canvas.quizHistory;
  else canvas.quizHistory = merged as unknown as Json;
  return { ...note, doc: { ...note.doc, canvas: canvas as Json } };
}

// ---- the open note's quiz store (registered by the notebook shell) ----------

export interface OpenNoteQuizStore {
  path: string;
  title: string;
  history: QuizRecord[];
  /** Merges into the open note; false when nothing was written (a read-only note). */
  write: (record: QuizRecord | null, removeId?: string) => boolean;
}

let openStore: OpenNoteQuizStore | null = null;
const listeners = new Set<() => void>();

/** The notebook shell's registration of its open note; null when no note is open. */
export function registerOpenNoteQuizStore(store: OpenNoteQuizStore | null): void {
  openStore = store;
  for (const listener of [...listeners]) listener();
}

export function openNoteQuizStore(): OpenNoteQuizStore | null {
  return openStore;
}

export function subscribeQuizStore(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** The store the shell publishes for a note payload. */
export function storeForNote(
  note: NotePayload,
  change: (fn: (n: NotePayload) => NotePayload) => void,
): OpenNoteQuizStore {
  return {
    path: note.path,
    title: note.display_title || note.title || "Untitled",
    history: validHistory((note.doc.canvas as JsonObject | undefined)?.quizHistory),
    write: (record, removeId) => {
      if (note.read_only) return false;
      change((n) => withHistory(n, record, removeId));
      return true;
    },
  };
}

export interface NoteAccess {
  loadNote: (path: string) => Promise<NotePayload>;
  saveNote: (note: NotePayload) => Promise<unknown>;
}

/**
 * Stores a record on each note; answers how many notes now hold it. Paths are
 * compared exactly: on Linux two notes may differ only in letter case.
 */
export async function storeQuizRecord(
  paths: readonly string[],
  record: QuizRecord,
  access: NoteAccess,
  open: OpenNoteQuizStore | null = openStore,
): Promise<number> {
  const done = new Set<string>();
  let count = 0;
  for (const path of paths) {
    if (!path.trim() || done.has(path)) continue;
    done.add(path);
    try {
      if (open && open.path === path) {
        if (open.write(record)) count++;
        continue;
      }
      const note = await access.loadNote(path);
      if (note.read_only) continue;
      await access.saveNote(withHistory(note, record));
      count++;
    } catch {
      // A note that cannot take the record is left out of the count.
    }
  }
  return count;
}

// ---- remembered choices -----------------------------------------------------

export interface QuizPrefs {
  count: 5 | 10 | 15;
  kind: QuizKind;
  scope: QuizScope;
  chat: boolean;
}

const QUIZ_PREFS = "tn.quiz.prefs";
const BRIEF_PREFS = "tn.brief.prefs";
const KINDS: readonly string[] = ["mixed", "recall", "why", "problems"];

function objectOf(value: unknown): Record<string, unknown> {
  return value && typeof value === "object" && !Array.isArray(value) ? (value as Record<string, unknown>) : {};
}

export function readQuizPrefs(stored: unknown = readJson(QUIZ_PREFS)): QuizPrefs {
  const o = objectOf(stored);
  return {
    count: o.count === 5 || o.count === 15 ? o.count : 10,
    kind: typeof o.kind === "string" && KINDS.includes(o.kind) ? (o.kind as QuizKind) : "mixed",
    scope: o.scope === "area" || o.scope === "notes" ? o.scope : "note",
    chat: o.chat === true,
  };
}

export function writeQuizPrefs(prefs: QuizPrefs): void {
  writeStore(QUIZ_PREFS, JSON.stringify(prefs));
}

export interface BriefPrefs {
  task: StudyTask;
  depth: StudyDepth;
  lane: ChatHost;
}

export function readBriefPrefs(stored: unknown = readJson(BRIEF_PREFS)): BriefPrefs {
  const o = objectOf(stored);
  const tasks: readonly string[] = ["sheet", "formulas", "quiz", "explain"];
  const depths: readonly string[] = ["short", "study", "full"];
  return {
    task: typeof o.task === "string" && tasks.includes(o.task) ? (o.task as StudyTask) : "sheet",
    depth: typeof o.depth === "string" && depths.includes(o.depth) ? (o.depth as StudyDepth) : "study",
    lane: asHost(o.lane),
  };
}

export function writeBriefPrefs(prefs: BriefPrefs): void {
  writeStore(BRIEF_PREFS, JSON.stringify(prefs));
}

/** A stored record made safe to show: cards, reviews and answers of the expected shapes only. */
export function recordForView(r: QuizRecord): QuizRecord {
  const text = (v: unknown) => (typeof v === "string" ? v : typeof v === "number" ? String(v) : "");
  const cards = (r.cards as unknown[])
    .filter((c): c is Record<string, unknown> => !!c && typeof c === "object")
    .map((c) => ({ id: text(c.id), topic: text(c.topic), question: text(c.question), answer: text(c.answer) }))
    .filter((c) => c.id && c.question);
  const report = r.report as unknown as Record<string, unknown>;
  const reviews = (Array.isArray(report.reviews) ? report.reviews : [])
    .filter((v): v is Record<string, unknown> => !!v && typeof v === "object")
    .map((v) => ({
      id: text(v.id),
      mark: (v.mark === "correct" || v.mark === "partial" ? v.mark : "incorrect") as Mark,
      note: text(v.note),
    }));
  const answers: Record<string, string> = {};
  if (r.answers && typeof r.answers === "object")
    for (const [k, v] of Object.entries(r.answers)) if (typeof v === "string") answers[k] = v;
  return {
    ...r,
    count: typeof r.count === "number" ? r.count : cards.length,
    notes: Array.isArray(r.notes) ? r.notes.filter((n) => typeof n === "string") : [],
    topic: typeof r.topic === "string" ? r.topic : undefined,
    cards,
    answers,
    report: {
      reviews,
      recap: text(report.recap),
      focus: Array.isArray(report.focus) ? report.focus.filter((f): f is string => typeof f === "string") : [],
    },
  };
}
