import { describe, expect, it } from "vitest";
import { createKeyBindings } from "../app/keys/keyBindings";
import {
  canvasKeyCommand,
  editorKey,
  keyString,
  mouseString,
  noteKeyCommand,
  type CanvasKeyContext,
  type KeyInput,
} from "./keys";

const key = (k: string, mods: Partial<KeyInput> = {}): KeyInput => ({
  key: k,
  ctrlKey: false,
  altKey: false,
  shiftKey: false,
  metaKey: false,
  ...mods,
});
// The frame's own registry with its default bindings, kept in memory.
const memory = new Map<string, string>();
const bindings = createKeyBindings({
  storage: () => ({
    getItem: (k) => memory.get(k) ?? null,
    setItem: (k, v) => void memory.set(k, v),
    removeItem: (k) => void memory.delete(k),
  }),
  announce: () => {},
});
const ctx = (c: Partial<CanvasKeyContext> = {}): CanvasKeyContext => ({
  handled: false,
  modalOpen: false,
  noteOpen: true,
  selectedCount: 0,
  focus: "wrap",
  ...c,
});

describe("key strings", () => {
  it.each([
    [key("a", { ctrlKey: true, shiftKey: true }), "Ctrl+Shift+A"],
    [key(" ", { code: "Space" }), "Space"],
    [key("ß", { ctrlKey: true, code: "Minus" }), "Ctrl+-"],
    [key("ArrowLeft", { altKey: true }), "Alt+ArrowLeft"],
    [key("Shift", { shiftKey: true }), null],
  ])("%o is %s", (ev, s) => {
    expect(keyString(ev)).toBe(s);
  });

  it("mouse buttons from 3 up are Mouse4 and on", () => {
    expect(mouseString({ ...key(""), button: 3 })).toBe("Mouse4");
    expect(mouseString({ ...key(""), button: 2 })).toBeNull();
  });
});

describe("canvas layer", () => {
  it("A with objects selected keeps the tool; with none it picks the arrow", () => {
    expect(canvasKeyCommand(key("a"), bindings, ctx({ selectedCount: 2 }))).toBeNull();
    expect(canvasKeyCommand(key("a"), bindings, ctx())).toBe("tool.arrow");
  });

  it("plain keys typed into text stay text; Escape picks the select tool", () => {
    expect(canvasKeyCommand(key("p"), bindings, ctx({ focus: "editable" }))).toBeNull();
    expect(canvasKeyCommand(key("p"), bindings, ctx({ focus: "other" }))).toBeNull();
    expect(canvasKeyCommand(key("Escape"), bindings, ctx())).toBe("tool.select");
    expect(canvasKeyCommand(key("E", { shiftKey: true }), bindings, ctx())).toBe("eraser.mode");
  });

  it("nothing runs under a modal or while a key is being captured", () => {
    expect(canvasKeyCommand(key("p"), bindings, ctx({ modalOpen: true }))).toBeNull();
    bindings.setCapturing(true);
    try {
      expect(canvasKeyCommand(key("p"), bindings, ctx())).toBeNull();
      expect(noteKeyCommand(key("s", { ctrlKey: true }), bindings)).toBeNull();
    } finally {
      bindings.setCapturing(false);
    }
  });

  it("the note layer answers the frame's note actions, and follows a rebinding", () => {
    expect(noteKeyCommand(key("s", { ctrlKey: true }), bindings)).toBe("save");
    expect(noteKeyCommand(key("z", { ctrlKey: true, shiftKey: true }), bindings)).toBe("redo");
    expect(noteKeyCommand(key("p"), bindings)).toBeNull();
    bindings.bindCombo("save", "F9");
    expect(noteKeyCommand(key("F9"), bindings)).toBe("save");
    bindings.resetBindings();
  });
});

describe("editor keys", () => {
  const base = { inInput: false, inEditable: false, selectedCount: 1, wholeWindowMarked: false, locked: false };
  it("arrows nudge by 1, with Shift by 10, and not from inside text", () => {
    expect(editorKey(key("ArrowUp", { shiftKey: true }), base)).toEqual({ kind: "nudge", dx: 0, dy: -10 });
    expect(editorKey(key("ArrowLeft"), base)).toEqual({ kind: "nudge", dx: -1, dy: 0 });
    expect(editorKey(key("ArrowLeft"), { ...base, inEditable: true })).toBeNull();
    expect(editorKey(key("ArrowLeft"), { ...base, inEditable: true, selectedCount: 2 })).toEqual({
      kind: "nudge",
      dx: -1,
      dy: 0,
    });
  });

  it("Delete deletes unless typing in an input; Ctrl+0 resets unless locked", () => {
    expect(editorKey(key("Delete", { shiftKey: true }), base)).toEqual({ kind: "delete", withLocked: true });
    expect(editorKey(key("Backspace"), { ...base, inInput: true, inEditable: true, selectedCount: 3 })).toBeNull();
    expect(editorKey(key("0", { ctrlKey: true }), base)).toEqual({ kind: "reset-camera" });
    expect(editorKey(key("0", { ctrlKey: true }), { ...base, locked: true })).toBeNull();
  });
});
