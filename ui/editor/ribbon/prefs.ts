// The text preferences, last used colours and the custom picker's colour
// history, as kept in the webview's storage. Reading never fails: a value
// of the wrong form falls back to its default.

import { DEFAULT_FONT, DEFAULT_SIZE } from "../richtext/ladder";

export const TEXT_PREFS_KEY = "tessarine-text-prefs";
export const COLOR_HISTORY_KEY = "tessarine-color-history";
export const LAST_COLORS_KEY = "tn.tool.lastColors";
export const HISTORY_LENGTH = 12;
export const DEFAULT_HIGHLIGHT = "#ffe066";

export const SWATCHES = [
  "#1d1d1f",
  "#5f5f66",
  "#9a9aa2",
  "#ffffff",
  "#d64545",
  "#e8853d",
  "#e3b341",
  "#ffe066",
  "#2f9e5a",
  "#2aa198",
  "#3f7fd6",
  "#5c6bc0",
  "#8e5cd9",
  "#d465a5",
  "#8d6748",
  "#f6c9c9",
] as const;

export interface TextPrefs {
  font: string;
  size: number;
  color: string | null;
  hl: string;
}

export interface Storage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

const browserStorage = (): Storage | undefined => (typeof localStorage === "undefined" ? undefined : localStorage);

const COLOR_FORM = /^#[0-9a-f]{3,8}$/i;
const HEX6 = /^#[0-9a-f]{6}$/i;

function readJson(storage: Storage | undefined, key: string): unknown {
  try {
    const text = storage?.getItem(key);
    return text ? JSON.parse(text) : undefined;
  } catch {
    return undefined;
  }
}

function write(storage: Storage | undefined, key: string, value: unknown): void {
  try {
    storage?.setItem(key, JSON.stringify(value));
  } catch {
    // Storage refused: the change holds for this run only.
  }
}

export function readTextPrefs(storage = browserStorage()): TextPrefs {
  const raw = readJson(storage, TEXT_PREFS_KEY);
  const o = raw && typeof raw === "object" && !Array.isArray(raw) ? (raw as Record<string, unknown>) : {};
  return {
    font: typeof o.font === "string" && o.font.trim() ? o.font : DEFAULT_FONT,
    size: typeof o.size === "number" && o.size >= 5 && o.size <= 200 ? o.size : DEFAULT_SIZE,
    color: typeof o.color === "string" && COLOR_FORM.test(o.color) ? o.color : null,
    hl: typeof o.hl === "string" && COLOR_FORM.test(o.hl) ? o.hl : DEFAULT_HIGHLIGHT,
  };
}

export function writeTextPrefs(prefs: TextPrefs, storage = browserStorage()): void {
  write(storage, TEXT_PREFS_KEY, prefs);
}

export function readColorHistory(storage = browserStorage()): string[] {
  const raw = readJson(storage, COLOR_HISTORY_KEY);
  return Array.isArray(raw)
    ? raw.filter((c): c is string => typeof c === "string" && HEX6.test(c)).slice(0, HISTORY_LENGTH)
    : [];
}

/** The history with `color` first; an equal one (any case) leaves its place. */
export function recordColor(color: string, storage = browserStorage()): string[] {
  if (!HEX6.test(color)) return readColorHistory(storage);
  const next = [color, ...readColorHistory(storage).filter((c) => c.toLowerCase() !== color.toLowerCase())].slice(
    0,
    HISTORY_LENGTH,
  );
  write(storage, COLOR_HISTORY_KEY, next);
  return next;
}

export function isSwatch(color: string): boolean {
  return SWATCHES.some((s) => s === color.toLowerCase());
}

/** A picked text colour that is not a swatch becomes the last used one. */
export function recordLastTextColor(color: string, storage = browserStorage()): void {
  if (!COLOR_FORM.test(color) || isSwatch(color)) return;
  const raw = readJson(storage, LAST_COLORS_KEY);
  const o = raw && typeof raw === "object" && !Array.isArray(raw) ? (raw as Record<string, unknown>) : {};
  if (typeof o.text === "string" && o.text.toLowerCase() === color.toLowerCase()) return;
  write(storage, LAST_COLORS_KEY, { ...o, text: color });
}

export function lastTextColor(storage = browserStorage()): string | null {
  const raw = readJson(storage, LAST_COLORS_KEY) as Record<string, unknown> | undefined;
  const c = raw && typeof raw === "object" ? raw.text : undefined;
  return typeof c === "string" && COLOR_FORM.test(c) && !isSwatch(c) ? c : null;
}

/** The size field's entry: a size from 5 to 200, or null (nothing changes). */
export function sizeEntry(text: string): number | null {
  const t = text.trim();
  if (!/^\d+(\.\d+)?$/.test(t)) return null;
  const n = Number(t);
  return n >= 5 && n <= 200 ? n : null;
}

/** "#" and six lower-case hex digits from hue (0–360), saturation and value (0–1). */
export function hsvToHex(h: number, s: number, v: number): string {
  const f = (n: number) => {
    const k = (n + h / 60) % 6;
    return v - v * s * Math.max(0, Math.min(k, 4 - k, 1));
  };
  return (
    "#" +
    [f(5), f(3), f(1)]
      .map((x) =>
        Math.round(Math.max(0, Math.min(1, x)) * 255)
          .toString(16)
          .padStart(2, "0"),
      )
      .join("")
  );
}

/** Six hex digits with or without "#", as "#rrggbb" in lower case; else null. */
export function parseHexField(text: string): string | null {
  const t = text.trim().replace(/^#/, "");
  return /^[0-9a-f]{6}$/i.test(t) ? `#${t.toLowerCase()}` : null;
}
