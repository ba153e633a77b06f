// The AI notebook panel's decisions without a page: what the open note's
// course is, how an upload reads back to the user, which notes a course
// sends, what a progress event says, and one tick of following the pane.

import { api, type GnbProgress, type GnbState, type GnbUploadResult, type NoteSummary } from "../app/api";
import { fileName, parentFolder } from "../common/paths";

export const ACTIVITY = "study-notebook";
export const NO_NOTE = "Open a saved note first.";
export const COURSE_LIMIT = 50;
export const FOLLOW_MS = 3000;
export const BROKEN = "This notebook belongs to another Google account. Use the account button, or Link again.";

/** The open saved note: its path and shown title. */
export interface CurrentNote {
  path: string;
  title: string;
}

/** The note's folder name; null when the path has fewer than two parts. */
export function courseOf(notePath: string): string | null {
  const folder = parentFolder(notePath);
  if (!folder || folder === "/") return null;
  return fileName(folder) || null;
}

export function notebookFolderOf(notePath: string): string | null {
  return parentFolder(notePath);
}

export function uploadSummary(r: Pick<GnbUploadResult, "uploaded" | "replaced" | "cancelled">): string {
  const sent = r.uploaded > 0 ? `${r.uploaded} sent` + (r.replaced > 0 ? `, ${r.replaced} replaced` : "") : "";
  if (r.cancelled) return sent ? "Stopped. " + sent : "Stopped";
  return sent || "Nothing new";
}

/** What the status line says after an upload: the notice, else the summary. */
export function uploadMessage(r: GnbUploadResult): string {
  return r.notice ? r.notice : uploadSummary(r);
}

function createdAt(note: NoteSummary): number {
  const t = Date.parse(note.created);
  return Number.isFinite(t) ? t : 0;
}

/** The newest notes first, at most 50, and the count they were taken from. */
export function newestNotes(notes: readonly NoteSummary[]): { paths: string[]; total: number } {
  const sorted = [...notes].sort((a, b) => createdAt(b) - createdAt(a));
  return { paths: sorted.slice(0, COURSE_LIMIT).map((n) => n.path), total: notes.length };
}

export function courseMessage(r: GnbUploadResult, total: number): string {
  const text = uploadMessage(r);
  return total > COURSE_LIMIT ? `${text} Newest ${COURSE_LIMIT} of ${total}.` : text;
}

/** The activity's progress and detail for one "gnb-progress" event; null leaves it alone. */
export function progressFields(p: GnbProgress): { progress: number; detail: string } | null {
  if (!(p.total > 0)) return null;
  const name = typeof p.name === "string" ? p.name : "";
  let detail: string;
  if (p.total > 1) {
    detail = `${Math.min(p.done + 1, p.total)} / ${p.total}` + (name ? ` · ${name}` : "");
  } else {
    detail = name;
  }
  return { progress: p.done / p.total, detail };
}

export function linkMessage(title: string | null | undefined, sibling: string | null): string {
  if (!title) return "Linked.";
  return `Linked “${title}”` + (sibling ? ` and ${sibling}` : "") + ".";
}

/** The size as the Moodle downloads sheet shows it. */
export function moodleSize(bytes: number): string {
  if (bytes >= 1_048_576) return `${(bytes / 1_048_576).toFixed(1)} MB`;
  return `${Math.max(1, Math.round(bytes / 1024))} KB`;
}

/** What following the pane remembers from one tick to the next. */
export interface FollowState {
  folder: string | null;
  lookedUp: boolean;
  lastKey: string | null;
  stable: number;
  syncedKey: string | null;
  broken: number;
  brokenTold: boolean;
}

export function freshFollow(folder: string | null = null): FollowState {
  return { folder, lookedUp: false, lastKey: null, stable: 0, syncedKey: null, broken: 0, brokenTold: false };
}

async function stateOrNull(): Promise<GnbState | null> {
  try {
    return await api.gnbState();
  } catch {
    return null;
  }
}

/** One tick of keeping the pane on the course's notebook and its view stored. */
export async function followTick(s: FollowState, note: string | null, say: (text: string) => void): Promise<void> {
  const state = await stateOrNull();
  if (!note || !state || !state.open) return;
  if (state.signedOut) {
    s.lookedUp = false;
    return;
  }
  const folder = notebookFolderOf(note);
  if (folder !== s.folder) Object.assign(s, freshFollow(folder));
  const id = typeof state.id === "string" ? state.id : "";
  if (!id) {
    if (s.lookedUp) return;
    s.lookedUp = true;
    const linked = await api.gnbLinked(note).catch(() => null);
    if (linked?.url) await api.gnbOpenLinked(note).catch((e: unknown) => say(String(e)));
    return;
  }
  if (!s.lookedUp) {
    s.lookedUp = true;
    const linked = await api.gnbLinked(note).catch(() => null);
    if (linked?.url && !linked.url.includes(id)) {
      await api.gnbOpenLinked(note).catch((e: unknown) => say(String(e)));
      return;
    }
  }
  if (state.broken) {
    s.broken += 1;
    if (s.broken >= 3 && !s.brokenTold) {
      s.brokenTold = true;
      say(BROKEN);
    }
    return;
  }
  s.broken = 0;
  const key = `${id}|${state.tab ?? ""}|${state.source ?? ""}`;
  s.stable = key === s.lastKey ? s.stable + 1 : 1;
  s.lastKey = key;
  if (s.stable >= 3 && key !== s.syncedKey) {
    s.syncedKey = key;
    await api.gnbSync(note).catch(() => undefined);
  }
}

/** Ticks until stopped, each next one 3,000 ms after the last ended. */
export function startFollowing(currentNote: () => string | null, say: (text: string) => void): () => void {
  const state = freshFollow();
  let stopped = false;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const run = async () => {
    try {
      await followTick(state, currentNote(), say);
    } catch {
      // A tick that failed is tried again with the next one.
    }
    if (!stopped) timer = setTimeout(() => void run(), FOLLOW_MS);
  };
  void run();
  return () => {
    stopped = true;
    clearTimeout(timer);
  };
}
