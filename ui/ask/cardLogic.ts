// What a quick-ask card decides, as plain functions: the texts it sends, the
// shared ask queue, the quick-question history, hand-over to the Ask pane and
// the restoring of a card saved in a note.

import { isChatAddress } from "./chatAddress";
import { HOSTS, hostLabel, type ChatHost } from "./runner";
import { ANALYZE_LABELS, isAnalyzeAction, type AnalyzeAction } from "./studyPrompts";

export interface Turn {
  role: "user" | "model";
  text: string;
  images?: string[];
  imagePaths?: string[];
  thinking?: string;
}

export interface Rect {
  x: number;
  y: number;
  w: number;
  h: number;
}

export interface NoteArea extends Rect {
  key: string;
}

export interface Prior {
  host: ChatHost;
  turns: Turn[];
  url: string | null;
}

/** What the app frame holds per card. */
export interface CardSeed {
  id: string;
  question: string;
  selection: string;
  imagePath?: string;
  imagePaths?: string[];
  imagePreview?: string;
  areaMap?: unknown;
  analyze?: AnalyzeAction;
  custom?: boolean;
  anchor?: Rect;
  area?: NoteArea | null;
  place?: unknown;
  collapsed?: boolean;
  prior?: Prior;
}

export const BREVITY =
  "Answer briefly by default: a few sentences or a short list. Keep formulas and symbols in their original notation; LaTeX is fine. Say when the given context does not settle the answer.";
const QUOTES = '"""';

/** The text of one question: context, question and, when fresh, the brevity line. */
export function composeText(question: string, context: string | null, fresh: boolean): string {
  const parts: string[] = [];
  if (context) parts.push("Context:\n" + QUOTES + "\n" + context + "\n" + QUOTES);
  parts.push(question.trim());
  if (fresh) parts.push(BREVITY);
  return parts.join("\n\n");
}

export function conversationText(turns: readonly Turn[]): string {
  return turns
    .map((t) => {
      const text = t.text.trim() || (t.images?.length || t.imagePaths?.length ? "[Attached image]" : "");
      return (t.role === "user" ? "I asked" : "You answered") + ":\n" + text;
    })
    .join("\n\n");
}

/** A follow-up whose chat another card took: the conversation goes along. */
export function carriedText(earlier: readonly Turn[], composed: string): string {
  return `Our conversation so far:\n${QUOTES}\n${conversationText(earlier)}\n${QUOTES}\n\n${composed}\n\n${BREVITY}`;
}

export function switchedContext(turns: readonly Turn[]): string {
  return `Our earlier conversation, with another assistant:\n${QUOTES}\n${conversationText(turns)}\n${QUOTES}`;
}

const STATUS_LINE =
  /^(?:(?:\S+\s+){0,4}is\s+(?:responding|thinking|typing|writing|working)|responding|thinking|typing|writing|just now)(?:\.|…)*$/i;

/** A partial text made only of the page's status lines is not shown. */
export function isStatusOnly(text: string): boolean {
  const lines = text
    .split("\n")
    .map((l) => l.trim())
    .filter((l) => l !== "");
  return lines.length > 0 && lines.every((l) => STATUS_LINE.test(l));
}

export function pendingText(queued: boolean, host: ChatHost, thinking: string | null): string {
  if (queued) return "Waiting for the other answer to finish";
  const label = hostLabel(host);
  if (thinking) {
    const first = thinking.split("\n")[0].trim();
    if (first) return first.length > 90 ? first.slice(0, 89) + "…" : first;
    return `${label} is thinking`;
  }
  return `${label} is responding`;
}

/**
 * The shared ask queue: questions of all cards run one after another. A
 * ticket's `ready` settles when its turn comes; `leave` gives the turn up.
 */
export function createAskQueue() {
  let tail: Promise<void> = Promise.resolve();
  let counted = 0;
  const lastAsker = new Map<ChatHost, string>();
  return {
    /** How many cards ask or wait right now. */
    asking: () => counted,
    lastAsker,
    enter(): { ready: Promise<void>; queued: boolean; leave: () => void } {
      const queued = counted > 0;
      counted++;
      let release!: () => void;
      const done = new Promise<void>((r) => (release = r));
      const ready = tail;
      tail = tail.then(() => done);
      let left = false;
      return {
        ready,
        queued,
        leave: () => {
          if (left) return;
          left = true;
          counted--;
          release();
        },
      };
    },
  };
}

export type AskQueue = ReturnType<typeof createAskQueue>;
export const askQueue = createAskQueue();

export interface HistoryEntry {
  id: string;
  question: string;
  selection: string;
  host: ChatHost;
  turns: Turn[];
  url: string | null;
  at: number;
  imagePreview?: string;
  analyze?: AnalyzeAction;
  imagePath?: string;
  custom?: boolean;
  collapsed?: boolean;
  anchor?: Rect;
  area?: NoteArea | null;
  place?: unknown;
}

const HISTORY_MAX = 40;

function sameTurns(a: readonly Turn[], b: readonly Turn[]): boolean {
  return (
    a.length === b.length &&
    a.every(
      (t, i) => t.role === b[i].role && t.text === b[i].text && (t.images?.length ?? 0) === (b[i].images?.length ?? 0),
    )
  );
}

/** Puts a closed card first; the same card, or the same conversation, only once. */
export function addToHistory(list: readonly HistoryEntry[], entry: HistoryEntry): HistoryEntry[] {
  if (!entry.turns.some((t) => t.role === "user")) return [...list];
  const kept = list.filter(
    (old) =>
      old.id !== entry.id &&
      !(
        old.analyze === entry.analyze &&
        old.question === entry.question &&
        old.imagePreview === entry.imagePreview &&
        sameTurns(old.turns, entry.turns)
      ),
  );
  return [entry, ...kept].slice(0, HISTORY_MAX);
}

let history: HistoryEntry[] = [];
const historyListeners = new Set<() => void>();
export const quickHistory = (): readonly HistoryEntry[] => history;
export function rememberCard(entry: HistoryEntry): void {
  history = addToHistory(history, entry);
  for (const listener of [...historyListeners]) listener();
}
export function subscribeHistory(listener: () => void): () => void {
  historyListeners.add(listener);
  return () => historyListeners.delete(listener);
}

export function seedFromHistory(entry: HistoryEntry): CardSeed {
  return {
    id: String(Date.now()),
    question: entry.question,
    selection: entry.selection,
    imagePreview: entry.imagePreview,
    imagePath: entry.imagePath,
    analyze: entry.analyze,
    custom: entry.custom,
    anchor: entry.anchor,
    area: entry.area,
    place: entry.place,
    prior: { host: entry.host, turns: entry.turns, url: entry.url },
  };
}

export function firstQuestion(seed: CardSeed, turns: readonly Turn[]): string {
  const user = turns.find((t) => t.role === "user" && t.text.trim());
  if (user) return user.text;
  if (seed.question) return seed.question;
  if (seed.analyze) return ANALYZE_LABELS[seed.analyze];
  return "Image query";
}

/** What the hand-over button gives the Ask pane. */
export function handOver(
  seed: CardSeed,
  turns: readonly Turn[],
  url: string | null,
): { question: string; url: string | null; title: string } {
  const first = firstQuestion(seed, turns);
  const title = url
    ? "Continue this chat in the Ask panel"
    : turns.length > 1
      ? "Continue in the Ask panel (a new chat that starts with this conversation)"
      : "Ask in the Ask panel";
  if (url) return { question: first, url, title };
  if (turns.some((t) => t.role === "model")) return { question: conversationText(turns) + "\n\n", url: null, title };
  return { question: first, url: null, title };
}

export interface SavedCard {
  id: string;
  question: string;
  selection: string;
  host: ChatHost;
  turns: Turn[];
  url: string | null;
  analyze?: AnalyzeAction;
  custom?: boolean;
  collapsed?: true;
  imagePreview?: string;
  imagePngB64?: string;
  anchor?: Rect;
  area: NoteArea | null;
  areaMap?: unknown;
  place: unknown;
}

const PNG_DATA = "data:image/png;base64,";

function asTurns(value: unknown): Turn[] {
  if (!Array.isArray(value)) return [];
  return value
    .filter((t): t is Record<string, unknown> => !!t && typeof t === "object")
    .filter((t) => (t.role === "user" || t.role === "model") && typeof t.text === "string")
    .map((t) => ({
      role: t.role as Turn["role"],
      text: t.text as string,
      images: Array.isArray(t.images) ? t.images.filter((i): i is string => typeof i === "string") : undefined,
      thinking: typeof t.thinking === "string" ? t.thinking : undefined,
    }));
}

function asRect(value: unknown): Rect | undefined {
  const r = value as Record<string, unknown> | null;
  if (!r || typeof r !== "object") return undefined;
  const { x, y, w, h } = r;
  return [x, y, w, h].every((n) => typeof n === "number" && Number.isFinite(n))
    ? { x: x as number, y: y as number, w: w as number, h: h as number }
    : undefined;
}

/**
 * A saved record as a seed. Its pictures are staged afresh from their data
 * addresses (a record's own file paths are never used), an unknown host asks
 * ChatGPT, and its chat address is kept only when it is a conversation of
 * that host's own site.
 */
export async function restoreRecord(raw: unknown, stage: (b64: string) => Promise<string>): Promise<CardSeed | null> {
  if (!raw || typeof raw !== "object") return null;
  const r = raw as Record<string, unknown>;
  if (r.id === undefined || r.id === null) return null;
  const host: ChatHost = HOSTS.includes(r.host as ChatHost) ? (r.host as ChatHost) : "chatgpt";
  const stageData = async (data: string): Promise<string | null> => {
    if (!data.startsWith(PNG_DATA)) return null;
    try {
      return await stage(data.slice(PNG_DATA.length));
    } catch {
      return null;
    }
  };
  const turns = asTurns(r.turns);
  for (const turn of turns) {
    const paths: string[] = [];
    for (const image of turn.images ?? []) {
      const path = await stageData(image);
      if (path) paths.push(path);
    }
    if (paths.length) turn.imagePaths = paths;
  }
  const preview = typeof r.imagePreview === "string" ? r.imagePreview : undefined;
  const imagePath = preview ? ((await stageData(preview)) ?? undefined) : undefined;
  const area = asRect(r.area);
  const areaKey = (r.area as { key?: unknown } | null)?.key;
  return {
    id: String(r.id),
    question: typeof r.question === "string" ? r.question : "",
    selection: typeof r.selection === "string" ? r.selection : "",
    imagePreview: preview,
    imagePath,
    imagePaths: imagePath ? [imagePath] : undefined,
    areaMap: r.areaMap,
    analyze: isAnalyzeAction(r.analyze) ? r.analyze : undefined,
    custom: r.custom === true,
    anchor: asRect(r.anchor),
    area: area && typeof areaKey === "string" ? { ...area, key: areaKey } : null,
    place: r.place,
    collapsed: r.collapsed === true,
    prior: { host, turns, url: isChatAddress(r.url, host) ? (r.url as string) : null },
  };
}
