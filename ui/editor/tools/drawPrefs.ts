// The drawing preferences the shell keeps under "tessarine-draw-prefs":
// read field by field, a bad or missing field taking its default.

export const DRAW_PREFS_KEY = "tessarine-draw-prefs";

export interface DrawPrefs {
  color: string | null;
  width: number;
  eraserMode: "area" | "shape";
  eraserSize: "S" | "M" | "L";
  hlColor: string;
  hlWidth: number;
  hlOpacity: number;
  arrowMode: "free" | "straight";
  arrowHead: "drawn" | "open" | "full";
  arrowBody: "single" | "double";
}

export const PEN_WIDTHS = [0.5, 1, 2, 4, 8];
export const HL_WIDTHS = [8, 14, 22];

export const DEFAULT_DRAW_PREFS: DrawPrefs = {
  color: null,
  width: 2,
  eraserMode: "area",
  eraserSize: "M",
  hlColor: "#ffe066",
  hlWidth: 14,
  hlOpacity: 0.4,
  arrowMode: "free",
  arrowHead: "drawn",
  arrowBody: "single",
};

function oneOf<T>(v: unknown, allowed: readonly T[], dflt: T): T {
  return allowed.includes(v as T) ? (v as T) : dflt;
}

export function parseDrawPrefs(text: string | null): DrawPrefs {
  let raw: unknown;
  try {
    raw = text ? JSON.parse(text) : null;
  } catch {
    raw = null;
  }
  if (!raw || typeof raw !== "object" || Array.isArray(raw)) return { ...DEFAULT_DRAW_PREFS };
  const r = raw as Record<string, unknown>;
  const d = DEFAULT_DRAW_PREFS;
  const opacity =
    typeof r.hlOpacity === "number" && Number.isFinite(r.hlOpacity)
      ? Math.max(0.15, Math.min(0.72, r.hlOpacity))
      : d.hlOpacity;
  return {
    color: typeof r.color === "string" || r.color === null ? (r.color as string | null) : d.color,
    width: oneOf(r.width, PEN_WIDTHS, d.width),
    eraserMode: oneOf(r.eraserMode, ["area", "shape"] as const, d.eraserMode),
    eraserSize: oneOf(r.eraserSize, ["S", "M", "L"] as const, d.eraserSize),
    hlColor: typeof r.hlColor === "string" ? r.hlColor : d.hlColor,
    hlWidth: oneOf(r.hlWidth, HL_WIDTHS, d.hlWidth),
    hlOpacity: opacity,
    arrowMode: oneOf(r.arrowMode, ["free", "straight"] as const, d.arrowMode),
    arrowHead: oneOf(r.arrowHead, ["drawn", "open", "full"] as const, d.arrowHead),
    arrowBody: oneOf(r.arrowBody, ["single", "double"] as const, d.arrowBody),
  };
}

export function loadDrawPrefs(storage: Pick<Storage, "getItem"> | undefined = globalThis.localStorage): DrawPrefs {
  try {
    return parseDrawPrefs(storage?.getItem(DRAW_PREFS_KEY) ?? null);
  } catch {
    return { ...DEFAULT_DRAW_PREFS };
  }
}

export function saveDrawPrefs(
  prefs: DrawPrefs,
  storage: Pick<Storage, "setItem"> | undefined = globalThis.localStorage,
): void {
  try {
    storage?.setItem(DRAW_PREFS_KEY, JSON.stringify(prefs));
  } catch {
    // Storage that refuses keeps the preferences in memory only.
  }
}

/** One step along the width list; a value not in it counts as the first. */
export function stepWidth(list: readonly number[], value: number, dir: 1 | -1): number {
  const i = Math.max(0, list.indexOf(value));
  return list[Math.max(0, Math.min(list.length - 1, i + dir))];
}

const THEME_INKS = ["#23201c", "#ece7df"];

/** The theme's ink when no pen colour is chosen. */
export function inkColor(color: string | null, theme: string): string {
  return color ?? THEME_INKS[theme === "dark" ? 1 : 0];
}

/**
 * How a stored line colour is painted on the page. A stroke record holds a
 * colour text, so the default pen writes the ink of the theme it was drawn
 * in; either theme's ink is painted with the current page's ink, so a line
 * drawn on the light page stays visible on the dark one and back.
 */
export function pagePaint(color: string): string {
  return THEME_INKS.includes(color.toLowerCase()) ? "var(--page-ink)" : color;
}
