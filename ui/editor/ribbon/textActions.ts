// Small pieces of the Edit section: its formatting shortcuts, formatting a
// whole window, the text object a table picked with no text window makes,
// and the theme's default text colour.

import { newId, type TextObject } from "../model";
import { DEFAULT_COLUMN_WIDTH } from "../richtext/markup";

export interface ShortcutKey {
  key: string;
  ctrlKey: boolean;
  metaKey?: boolean;
  shiftKey: boolean;
  altKey: boolean;
}

/** The editing command of a formatting shortcut, or null. */
export function formatShortcut(e: ShortcutKey): string | null {
  if (!e.ctrlKey || e.altKey) return null;
  if (e.key === "-" && !e.shiftKey) return "strikeThrough";
  if (e.key === "=" && !e.shiftKey) return "subscript";
  if (e.shiftKey && (e.key === "=" || e.key === "+")) return "superscript";
  if (e.key === " " && !e.shiftKey) return "removeFormat";
  return null;
}

/** "#ffffff" in the dark theme, else "#000000". */
export function themeTextColour(): string {
  const theme = typeof document === "undefined" ? "" : (document.documentElement.dataset.theme ?? "");
  return theme === "dark" ? "#ffffff" : "#000000";
}

/**
 * Runs `action` over all of a window's content: everything is selected, the
 * action runs, then selection and focus leave the window for the canvas.
 */
export function formatWholeWindow(content: HTMLElement, action: () => boolean): boolean {
  const win = content.closest(".text-window");
  win?.classList.add("keep-highlight");
  content.focus({ preventScroll: true });
  const sel = document.getSelection();
  const r = document.createRange();
  r.selectNodeContents(content);
  sel?.removeAllRanges();
  sel?.addRange(r);
  const ran = action();
  sel?.removeAllRanges();
  content.blur();
  (content.closest(".canvas-wrap") as HTMLElement | null)?.focus({ preventScroll: true });
  requestAnimationFrame(() => {
    if (document.activeElement === content) content.blur();
    win?.classList.remove("keep-highlight");
  });
  return ran;
}

/** A new text window holding an empty rows × cols table, centred on `at`. */
export function tableTextObject(
  rows: number,
  cols: number,
  at: { x: number; y: number } | null,
  z: number,
  id = newId("t"),
): TextObject {
  const width = cols * DEFAULT_COLUMN_WIDTH + 24;
  const cx = at?.x ?? 120 + cols * 60,
    cy = at?.y ?? 140;
  const cell = () => ({
    blocks: [{ kind: "p" as const, indent: 0, bullet: null, align: "left", runs: [{ text: "" }] }],
  });
  return {
    id,
    type: "text",
    x: Math.round(cx - width / 2),
    y: Math.round(cy - rows * 16),
    z,
    width,
    blocks: [
      {
        kind: "table",
        col_widths: Array(cols).fill(DEFAULT_COLUMN_WIDTH),
        borders: true,
        rows: Array.from({ length: rows }, () => ({ cells: Array.from({ length: cols }, cell) })),
      },
    ],
  };
}
