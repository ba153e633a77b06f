// What the Ask pane decides, as plain functions: the message it sends, the
// sentence a failure shows, the conversations remembered per note, and the
// bounds of the floating calendar and notebook panels.

import { isChatAddress } from "./chatAddress";
import { readJson, writeStore, type ChatHost } from "./runner";
import { ATTACHMENT_NOTICE, withProfileLines, type StudyProfile } from "./studyPrompts";

export const DEFAULT_QUESTION =
  "Help me study the attached notes briefly. Keep every formula and symbol in the notes' notation, and say when the notes do not settle something.";
const QUOTES = '"""';

export function paneMessage(
  question: string,
  selection: string | null,
  withNotes: boolean,
  profile?: StudyProfile,
): string {
  const parts: string[] = [];
  if (selection) parts.push("About this part of my notes:\n" + QUOTES + "\n" + selection + "\n" + QUOTES);
  parts.push(question.trim() || DEFAULT_QUESTION);
  if (withNotes && !question.includes(ATTACHMENT_NOTICE)) parts.push(ATTACHMENT_NOTICE);
  return withProfileLines(parts.join("\n\n"), profile);
}

export const UNSAVED = "This note isn't saved yet, so it can't be attached.";

// Texts that show the program's insides: a path, a Windows-style double
// backslash, a C++ or Rust source location, a runtime's crash words.
const INTERNALS =
  /(^|[\s"'(])\/[^\s/]+\/|[A-Za-z]:[\\/]|\\\\|\.(?:cpp|hpp|h|rs):\d+|terminate called|std::|panicked at|stack backtrace/;

/** The warning an attach failure shows: never a path or a source location. */
export function attachFailureText(error: unknown): string {
  const text = String(error).replace(/^\s*Error:\s*/, "");
  if (text.includes("isn't saved yet")) return UNSAVED;
  if (INTERNALS.test(text)) return "Couldn't prepare this note for the chat.";
  return text;
}

export function noteTitle(path: string): string {
  const name = (path.split(/[\\/]/).pop() ?? "").replace(/\.note$/i, "");
  if (!name || name === "Untitled" || /^Untitled \d+$/.test(name)) return "Untitled note";
  return name;
}

export interface Convo {
  host: ChatHost;
  url: string;
  at: number;
}

const CONVOS_KEY = "tn.ask.convos";
const CONVOS_PER_NOTE = 8;

export function readConvos(): Record<string, Convo[]> {
  const stored = readJson(CONVOS_KEY);
  return stored && typeof stored === "object" && !Array.isArray(stored) ? (stored as Record<string, Convo[]>) : {};
}

/** Remembers a loaded chat address for the note: newest first, eight per note, no address twice. */
export function rememberConvo(
  all: Record<string, Convo[]>,
  note: string,
  host: ChatHost,
  url: string,
  at: number,
): Record<string, Convo[]> {
  if (!isChatAddress(url, host)) return all;
  const list = (Array.isArray(all[note]) ? all[note] : []).filter((c) => c && c.url !== url);
  return { ...all, [note]: [{ host, url, at }, ...list].slice(0, CONVOS_PER_NOTE) };
}

export function storeConvo(note: string, host: ChatHost, url: string): void {
  const before = readConvos();
  const after = rememberConvo(before, note, host, url, Date.now());
  if (after !== before) writeStore(CONVOS_KEY, JSON.stringify(after));
}

export function convosOf(note: string, host: ChatHost): Convo[] {
  const list = readConvos()[note];
  return Array.isArray(list) ? list.filter((c) => c && c.host === host && isChatAddress(c.url, host)) : [];
}

export function isSignInAddress(address: string, extra: readonly string[]): boolean {
  const a = address.toLowerCase();
  return ["login", "signin", "sign-in", ...extra.map((e) => e.toLowerCase())].some((w) => w && a.includes(w));
}

export interface Bounds {
  left: number;
  top: number;
  width: number;
  height: number;
}

export function defaultBounds(winW: number, winH: number): Bounds {
  return { left: Math.max(40, winW - 520), top: 56, width: 440, height: Math.min(640, winH - 80) };
}

/** Floating panels stay inside the window with an 8-pixel margin. */
export function clampBounds(b: Bounds, winW: number, winH: number): Bounds {
  const width = Math.max(280, Math.min(b.width, winW - 16));
  const height = Math.max(200, Math.min(b.height, winH - 16));
  return {
    width,
    height,
    left: Math.max(8, Math.min(b.left, winW - width - 8)),
    top: Math.max(8, Math.min(b.top, winH - height - 8)),
  };
}

export function readBounds(raw: unknown, winW: number, winH: number): Bounds {
  const b = raw as Partial<Bounds> | null;
  const ok = b && ["left", "top", "width", "height"].every((k) => typeof b[k as keyof Bounds] === "number");
  return clampBounds(ok ? (b as Bounds) : defaultBounds(winW, winH), winW, winH);
}

/** The width toggle: half the window, or back to 460. */
export function toggledWidth(width: number, winW: number, clamp: (w: number) => number): number {
  const half = clamp(winW / 2);
  return width >= half - 8 ? clamp(460) : half;
}
