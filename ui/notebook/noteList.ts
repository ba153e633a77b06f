// The note list's rules without a page: sort orders, the filter, separators
// (normalised ids, placement among the notes, moves) and the rows they give.

import type { Json, NoteSummary, Separators } from "../app/api";

export type SortKey = "name" | "name_desc" | "created" | "created_desc";
export const SORT_KEYS: readonly SortKey[] = ["name", "name_desc", "created", "created_desc"];

export function sortKeyOf(value: unknown): SortKey {
  return SORT_KEYS.includes(value as SortKey) ? (value as SortKey) : "name";
}

// Numeric ordering puts "Lecture 2" before "Lecture 10"; base sensitivity
// ignores case and accents.
const collator = new Intl.Collator("hu", { numeric: true, sensitivity: "base" });

export function compareNames(a: string, b: string): number {
  return collator.compare(a, b);
}

/** Milliseconds of a stored time; fractions beyond milliseconds are cut first; bad text is 0. */
export function createdTime(text: string): number {
  const cut = text.replace(/(\.\d{3})\d+/, "$1");
  const t = Date.parse(cut);
  return Number.isFinite(t) ? t : 0;
}

export function sortNotes(notes: readonly NoteSummary[], sort: string): NoteSummary[] {
  const list = [...notes];
  if (sort === "name" || sort === "name_desc") {
    list.sort((a, b) => compareNames(a.title, b.title));
    if (sort === "name_desc") list.reverse();
    return list;
  }
  const newestFirst = sort === "created_desc";
  list.sort((a, b) => {
    const d = createdTime(a.created) - createdTime(b.created);
    if (d !== 0) return newestFirst ? -d : d;
    return compareNames(a.title, b.title);
  });
  return list;
}

/** The creation date as the list shows it: numeric year, two-digit month and day. */
export function shortDate(text: string, locale?: string): string {
  const t = createdTime(text);
  if (!t) return "";
  return new Date(t).toLocaleDateString(locale, { year: "numeric", month: "2-digit", day: "2-digit" });
}

export function longDateTime(text: string, locale?: string): string {
  const t = createdTime(text);
  if (!t) return "";
  return new Date(t).toLocaleString(locale, {
    year: "numeric",
    month: "2-digit",
    day: "2-digit",
    hour: "2-digit",
    minute: "2-digit",
  });
}

export function shownTitle(note: Pick<NoteSummary, "display_title">): string {
  return note.display_title || "Untitled";
}

/** Notes matching the filter text (trimmed, any case) in title, file name or date. */
export function filterNotes(
  notes: readonly NoteSummary[],
  filter: string,
  date = (n: NoteSummary) => shortDate(n.created),
): NoteSummary[] {
  const needle = filter.trim().toLowerCase();
  if (!needle) return [...notes];
  return notes.filter((n) => `${shownTitle(n)} ${n.title} ${date(n)}`.toLowerCase().includes(needle));
}

export interface SeparatorEntry {
  after: string;
  id: string;
  title: string;
}

function text(value: Json | undefined): string {
  return typeof value === "string" ? value : "";
}

/** The stored list of one sort order, as written (entries may lack ids). */
export function storedList(separators: Separators | null | undefined, sort: SortKey): Json[] {
  if (!separators) return [];
  const list = Array.isArray(separators) ? separators[SORT_KEYS.indexOf(sort)] : separators[sort];
  return Array.isArray(list) ? list : [];
}

/** Every entry with an id (older entries get "legacy-" + position + "-" + after) and an upper-case title. */
export function normaliseSeparators(list: readonly Json[]): SeparatorEntry[] {
  return list.map((raw, i) => {
    const entry = Array.isArray(raw)
      ? { after: raw[0], id: raw[1], title: raw[2] }
      : raw && typeof raw === "object"
        ? (raw as Record<string, Json>)
        : {};
    const after = text(entry.after);
    const id = text(entry.id) || `legacy-${i}-${after}`;
    return { after, id, title: text(entry.title).toUpperCase() };
  });
}

/** The whole `Separators` object with one sort order's list replaced. */
export function withList(
  separators: Separators | null | undefined,
  sort: SortKey,
  list: readonly SeparatorEntry[],
): Separators {
  const whole: Record<string, Json> = {};
  for (const key of SORT_KEYS) whole[key] = storedList(separators, key);
  whole[sort] = list.map((e) => ({ after: e.after, id: e.id, title: e.title }));
  return whole;
}

export function newSeparatorId(now = Date.now(), random: () => number = Math.random): string {
  let tail = "";
  for (let i = 0; i < 4; i++) tail += Math.floor(random() * 36).toString(36);
  return `sep-${now.toString(36)}-${tail}`;
}

export type Row = { kind: "note"; note: NoteSummary } | { kind: "sep"; sep: SeparatorEntry };

/**
 * Rows of the list without a filter: separators whose note is not listed go
 * to the top in stored order; the others follow their note.
 */
export function listRows(sorted: readonly NoteSummary[], seps: readonly SeparatorEntry[]): Row[] {
  const titles = new Set(sorted.map((n) => n.title));
  const rows: Row[] = [];
  for (const sep of seps) if (!titles.has(sep.after) || sep.after === "") rows.push({ kind: "sep", sep });
  for (const note of sorted) {
    rows.push({ kind: "note", note });
    if (note.title === "") continue;
    for (const sep of seps) if (sep.after === note.title) rows.push({ kind: "sep", sep });
  }
  return rows;
}

/** Every separator's `after` as the nearest note above it, in row order. */
export function separatorsOfRows(rows: readonly Row[]): SeparatorEntry[] {
  let above = "";
  const out: SeparatorEntry[] = [];
  for (const row of rows) {
    if (row.kind === "note") above = row.note.title;
    else out.push({ ...row.sep, after: above });
  }
  return out;
}

/**
 * Moves the separator row at `from` so it lands before the row at `target`
 * (a target past its old place moves one up for the removal), clamped.
 */
export function moveSeparator(rows: readonly Row[], from: number, target: number): SeparatorEntry[] {
  const next = [...rows];
  const [moved] = next.splice(from, 1);
  let at = target > from ? target - 1 : target;
  at = Math.max(0, Math.min(next.length, at));
  next.splice(at, 0, moved);
  return separatorsOfRows(next);
}

/** The note to show after deleting one: the next in the list, else the one before. */
export function neighbourAfterDelete(sorted: readonly NoteSummary[], path: string): NoteSummary | null {
  const i = sorted.findIndex((n) => n.path === path);
  if (i < 0) return null;
  return sorted[i + 1] ?? sorted[i - 1] ?? null;
}

/** Notes above the first separator (all notes without separators). */
export function notesAboveFirstSeparator(rows: readonly Row[]): NoteSummary[] {
  const out: NoteSummary[] = [];
  for (const row of rows) {
    if (row.kind === "sep") break;
    out.push(row.note);
  }
  return out;
}
