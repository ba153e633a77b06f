// Keys of the note and canvas layers and the editor's own keys. The bindings
// registry belongs to the application frame (`keyBindings`); these functions
// take it as an argument and answer what to do, so the shell and the editor
// only run the answer.

import type { KeyBindings, Layer } from "../app/keys/keyBindings";

export interface KeyInput {
  key: string;
  code?: string;
  ctrlKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
  metaKey: boolean;
}

const MODIFIER_KEYS = new Set([
  "Control",
  "Shift",
  "Alt",
  "Meta",
  "AltGraph",
  "CapsLock",
  "OS",
  "Fn",
  "Hyper",
  "Super",
  "Dead",
  "Unidentified",
]);

function prefix(e: Pick<KeyInput, "ctrlKey" | "altKey" | "shiftKey" | "metaKey">): string {
  return (
    (e.ctrlKey ? "Ctrl+" : "") + (e.altKey ? "Alt+" : "") + (e.shiftKey ? "Shift+" : "") + (e.metaKey ? "Win+" : "")
  );
}

/** The key string of a keyboard event, or null for modifier keys alone. */
export function keyString(e: KeyInput): string | null {
  if (MODIFIER_KEYS.has(e.key)) return null;
  let k = e.key;
  if (k === " " || e.code === "Space") k = "Space";
  else if (e.ctrlKey && e.code === "Minus") k = "-";
  else if (e.ctrlKey && e.code === "Equal") k = "=";
  else if (k.length === 1) k = k.toUpperCase();
  return prefix(e) + k;
}

/** The key string of a mouse button; buttons 0 to 2 have none. */
export function mouseString(
  e: Pick<KeyInput, "ctrlKey" | "altKey" | "shiftKey" | "metaKey"> & { button: number },
): string | null {
  return e.button >= 3 ? `${prefix(e)}Mouse${e.button + 1}` : null;
}

export type { Layer };

/** The frame's registry as this module needs it: `keyBindings` itself. */
export type BindingLookup = Pick<KeyBindings, "actionsFor" | "isCapturing">;

export type FocusKind = "body" | "wrap" | "input" | "editable" | "other";

export interface CanvasKeyContext {
  handled: boolean;
  modalOpen: boolean;
  noteOpen: boolean;
  selectedCount: number;
  focus: FocusKind;
}

function isPlain(e: KeyInput): boolean {
  return !e.ctrlKey && !e.altKey && !e.metaKey && (e.key.length === 1 || e.key === "Escape");
}

/** The note layer: the first bound command, or null. */
export function noteKeyCommand(e: KeyInput, bindings: BindingLookup): string | null {
  if (bindings.isCapturing()) return null;
  const k = keyString(e);
  return k ? (bindings.actionsFor(k, ["note"])[0] ?? null) : null;
}

/**
 * The canvas layer. Plain keys stay with whatever has focus when it takes
 * text, and a plain tool key never switches tools under a selection.
 */
export function canvasKeyCommand(e: KeyInput, bindings: BindingLookup, ctx: CanvasKeyContext): string | null {
  if (bindings.isCapturing() || ctx.handled || ctx.modalOpen) return null;
  const plain = isPlain(e);
  if (plain && (ctx.focus === "input" || ctx.focus === "editable")) return null;
  if (plain && e.key === "Escape") return "tool.select";
  if (!ctx.noteOpen) return null;
  const k = keyString(e);
  if (!k) return null;
  const id = bindings.actionsFor(k, ["canvas"])[0];
  if (!id) return null;
  if (id.startsWith("tool.") && plain && (ctx.selectedCount > 0 || (ctx.focus !== "body" && ctx.focus !== "wrap")))
    return null;
  return id;
}

export type EditorKeyAction =
  | { kind: "space" }
  | { kind: "clear-selection" }
  | { kind: "reset-camera" }
  | { kind: "select-all" }
  | { kind: "delayed-paste" }
  | { kind: "delete"; withLocked: boolean }
  | { kind: "nudge"; dx: number; dy: number };

export interface EditorKeyContext {
  /** Focus is in an input or text area. */
  inInput: boolean;
  /** Focus is in an editable element (input, text area or editable content). */
  inEditable: boolean;
  selectedCount: number;
  wholeWindowMarked: boolean;
  locked: boolean;
}

const ARROWS: Record<string, [number, number]> = {
  ArrowLeft: [-1, 0],
  ArrowRight: [1, 0],
  ArrowUp: [0, -1],
  ArrowDown: [0, 1],
};

/** The editor's fixed keys (window keydown, capture phase). */
export function editorKey(e: KeyInput, ctx: EditorKeyContext): EditorKeyAction | null {
  const ctrl = e.ctrlKey || e.metaKey;
  if (e.code === "Space" && !ctx.inEditable && !ctrl) return { kind: "space" };
  if (e.key === "Escape") return { kind: "clear-selection" };
  if (ctrl && !e.altKey && (e.key === "0" || e.code === "Digit0")) return ctx.locked ? null : { kind: "reset-camera" };
  if (ctrl && !ctx.inEditable && (e.key === "a" || e.key === "A")) return { kind: "select-all" };
  if (ctrl && !e.shiftKey && !e.altKey && (e.key === "v" || e.key === "V") && !ctx.inEditable)
    return { kind: "delayed-paste" };
  const acting =
    ctx.selectedCount > 0 && !ctx.inInput && (ctx.selectedCount > 1 || ctx.wholeWindowMarked || !ctx.inEditable);
  if ((e.key === "Delete" || e.key === "Backspace") && acting) return { kind: "delete", withLocked: e.shiftKey };
  const arrow = ARROWS[e.key];
  if (arrow && acting && !ctrl && !e.altKey) {
    const step = e.shiftKey ? 10 : 1;
    return { kind: "nudge", dx: arrow[0] * step, dy: arrow[1] * step };
  }
  return null;
}
