// What the Moodle browser keeps in the page's local storage: the recent
// downloads, the log of PDFs taken from Moodle (read by the AI notebook
// panel), the custom-look switch and the overview tab.

import type { MoodleFile } from "./handoff";

export interface RecentDownload extends MoodleFile {
  at: number;
}

export interface LoggedPdf {
  key: string;
  name: string;
  size: number;
  at: number;
}

export const RECENT_KEY = "tn.moodle.recent";
export const LOG_KEY = "tn.moodle.log";
export const VIEW_KEY = "tn.moodle.view";
export const TAB_KEY = "tn.moodle.tab";
export const RECENT_MAX = 12;
export const LOG_MAX = 60;
export const KEPT_MS = 14 * 24 * 60 * 60 * 1000;

function read(key: string): string | null {
  try {
    return window.localStorage.getItem(key);
  } catch {
    return null;
  }
}

function write(key: string, value: string): void {
  try {
    window.localStorage.setItem(key, value);
  } catch {
    // Storage full or unavailable: the list lives on in memory for this pane.
  }
}

/** Entries with a key and no older than 14 days; anything unreadable is an empty list. */
export function readList<T extends { key: string; at: number }>(key: string, now = Date.now()): T[] {
  let parsed: unknown;
  try {
    parsed = JSON.parse(read(key) ?? "[]");
  } catch {
    return [];
  }
  if (!Array.isArray(parsed)) return [];
  return parsed.filter(
    (e): e is T =>
      e !== null &&
      typeof e === "object" &&
      typeof e.key === "string" &&
      e.key !== "" &&
      typeof e.at === "number" &&
      now - e.at <= KEPT_MS,
  );
}

/** The entry goes to the front; an older one with its key is dropped; at most `max` are kept. */
export function pushFront<T extends { key: string }>(list: readonly T[], entry: T, max: number): T[] {
  return [entry, ...list.filter((e) => e.key !== entry.key)].slice(0, max);
}

export function readRecent(now = Date.now()): RecentDownload[] {
  return readList<RecentDownload>(RECENT_KEY, now);
}

export function writeRecent(list: readonly RecentDownload[]): void {
  write(RECENT_KEY, JSON.stringify(list));
}

export function logPdf(entry: LoggedPdf, now = Date.now()): void {
  write(LOG_KEY, JSON.stringify(pushFront(readList<LoggedPdf>(LOG_KEY, now), entry, LOG_MAX)));
}

export function readCustomLook(): boolean {
  return read(VIEW_KEY) !== "page";
}

export function writeCustomLook(on: boolean): void {
  write(VIEW_KEY, on ? "custom" : "page");
}

export function readTab(): "lectures" | "exercises" {
  return read(TAB_KEY) === "exercises" ? "exercises" : "lectures";
}

export function writeTab(tab: "lectures" | "exercises"): void {
  write(TAB_KEY, tab);
}

/** 1,048,576 bytes and more as megabytes with one decimal, else whole kilobytes (at least 1). */
export function formatSize(bytes: number): string {
  if (bytes >= 1048576) return `${(bytes / 1048576).toFixed(1)} MB`;
  return `${Math.max(1, Math.round(bytes / 1024))} KB`;
}
