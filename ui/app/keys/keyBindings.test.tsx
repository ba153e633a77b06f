// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { buttonByText, click, render } from "../testing/render";
import { ControlsEditor } from "./ControlsEditor";
import {
  CONTROLS_STORAGE_KEY,
  comboOfKey,
  comboOfMouse,
  createKeyBindings,
  displayCombo,
  keyBindings,
} from "./keyBindings";

function memoryStorage(initial: Record<string, string> = {}) {
  const data = new Map(Object.entries(initial));
  return {
    getItem: (k: string) => data.get(k) ?? null,
    setItem: (k: string, v: string) => void data.set(k, v),
    removeItem: (k: string) => void data.delete(k),
    data,
  };
}

function bindingsOver(stored?: unknown) {
  const storage = memoryStorage(stored === undefined ? {} : { [CONTROLS_STORAGE_KEY]: JSON.stringify(stored) });
  const announce = vi.fn();
  return { kb: createKeyBindings({ storage: () => storage, announce }), storage, announce };
}

describe("binding a combination", () => {
  it("takes Ctrl+K from the quick ask field for search everywhere", () => {
    const { kb, announce } = bindingsOver();
    expect(kb.bindCombo("searchAll", "Ctrl+K")).toEqual(["quickAsk"]);
    expect(kb.currentBindings().quickAsk).toEqual([]);
    expect(kb.currentBindings().searchAll).toEqual(["Ctrl+Shift+F", "Ctrl+K"]);
    expect(announce).toHaveBeenCalled();
  });

  it("moves Mouse4 only on its own side", () => {
    const { kb } = bindingsOver();
    expect(kb.bindCombo("forward", "Mouse4")).toEqual(["back"]);
    expect(kb.currentBindings().undo).toContain("Mouse4");
    // Note and canvas actions share a side.
    expect(kb.bindCombo("tool.pen", "Ctrl+Z")).toEqual(["undo"]);
  });

  it("stores only what differs and forgets the key when nothing does", () => {
    const { kb, storage } = bindingsOver();
    kb.bindCombo("save", "F5");
    expect(JSON.parse(storage.getItem(CONTROLS_STORAGE_KEY)!)).toEqual({ save: ["Ctrl+S", "F5"] });
    kb.unbindCombo("save", "F5");
    expect(storage.getItem(CONTROLS_STORAGE_KEY)).toBeNull();
  });

  it.each([
    ["an empty list clears the action", { undo: [] }, []],
    ["a non-array value is ignored", { undo: "Ctrl+Z" }, ["Ctrl+Z", "Mouse4"]],
    ["empty texts are dropped", { undo: ["", "Ctrl+U"] }, ["Ctrl+U"]],
    ["unknown ids are ignored", { nope: ["X"] }, ["Ctrl+Z", "Mouse4"]],
  ])("reading stored bindings: %s", (_name, stored, undo) => {
    const { kb } = bindingsOver(stored);
    expect(kb.currentBindings().undo).toEqual(undo);
  });

  it("treats unreadable storage as defaults", () => {
    const storage = memoryStorage({ [CONTROLS_STORAGE_KEY]: "{not json" });
    const kb = createKeyBindings({ storage: () => storage, announce: () => undefined });
    expect(kb.currentBindings().save).toEqual(["Ctrl+S"]);
  });

  it("looks actions up by layer", () => {
    const { kb } = bindingsOver();
    expect(kb.actionsFor("Mouse4")).toEqual(["undo", "back"]);
    expect(kb.actionsFor("Mouse4", ["app"])).toEqual(["back"]);
    expect(kb.actionsFor("")).toEqual([]);
  });
});

describe("combination texts", () => {
  const none = { ctrlKey: false, altKey: false, shiftKey: false, metaKey: false };
  it.each([
    [{ ...none, key: "k", ctrlKey: true }, "Ctrl+K"],
    [{ ...none, key: "?", shiftKey: true }, "Shift+?"],
    [{ ...none, key: "ß", code: "Minus", ctrlKey: true }, "Ctrl+-"],
    [{ ...none, key: "+", code: "Equal", ctrlKey: true, shiftKey: true }, "Ctrl+Shift+="],
    [{ ...none, key: " " }, "Space"],
    [{ ...none, key: "ArrowLeft", altKey: true, metaKey: true }, "Alt+Win+ArrowLeft"],
    [{ ...none, key: "Shift", shiftKey: true }, null],
    [{ ...none, key: "Dead" }, null],
  ])("key %o gives %s", (event, combo) => {
    expect(comboOfKey(event)).toBe(combo);
  });

  it("names mouse buttons from the fourth on", () => {
    expect(comboOfMouse({ ...none, button: 2 })).toBeNull();
    expect(comboOfMouse({ ...none, button: 3, ctrlKey: true })).toBe("Ctrl+Mouse4");
  });

  it.each([
    ["Ctrl+Shift+ArrowLeft", "Ctrl+Shift+←"],
    ["Mouse7", "Mouse 7"],
    ["Mouse4", "Mouse back"],
    ["Alt+Mouse5", "Alt+Mouse forward"],
    ["Escape", "Esc"],
    ["Shift+Delete", "Shift+Del"],
    ["Ctrl++", "Ctrl++"],
    ["Ctrl+=", "Ctrl+="],
  ])("%s displays as %s", (combo, shown) => {
    expect(displayCombo(combo)).toBe(shown);
  });
});

describe("the bindings editor", () => {
  beforeEach(() => {
    localStorage.clear();
    keyBindings.resetBindings();
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  function addButton(container: HTMLElement, id: string): HTMLButtonElement {
    return container.querySelector(`[data-action="${id}"] .controls-add`) as HTMLButtonElement;
  }

  function press(init: KeyboardEventInit) {
    const event = new KeyboardEvent("keydown", { bubbles: true, cancelable: true, ...init });
    act(() => {
      document.body.dispatchEvent(event);
    });
    return event;
  }

  it("assigns a pressed combination and says where it moved from", () => {
    const toast = vi.fn();
    const view = render(<ControlsEditor onToast={toast} />);
    click(addButton(view.container, "searchAll"));
    expect(addButton(view.container, "searchAll").textContent).toBe("Press a key or mouse button…");
    expect(keyBindings.isCapturing()).toBe(true);

    const event = press({ key: "k", ctrlKey: true });
    expect(event.defaultPrevented).toBe(true);
    expect(toast).toHaveBeenCalledWith("Ctrl+K moved from Quick ask field.");
    expect(keyBindings.currentBindings().searchAll).toContain("Ctrl+K");
    expect(addButton(view.container, "searchAll").textContent).toBe("+ Add");
    // The flag outlives the capture a little, so the key's release runs nothing.
    expect(keyBindings.isCapturing()).toBe(true);
    act(() => vi.advanceTimersByTime(250));
    expect(keyBindings.isCapturing()).toBe(false);
    view.unmount();
  });

  it("ends a capture on Escape without binding it", () => {
    const view = render(<ControlsEditor onToast={() => undefined} />);
    click(addButton(view.container, "save"));
    press({ key: "Escape" });
    expect(keyBindings.currentBindings().save).toEqual(["Ctrl+S"]);
    expect(addButton(view.container, "save").textContent).toBe("+ Add");
    view.unmount();
  });

  it("resets everything and removes the stored key", () => {
    const view = render(<ControlsEditor onToast={() => undefined} />);
    act(() => void keyBindings.bindCombo("save", "F5"));
    expect(localStorage.getItem(CONTROLS_STORAGE_KEY)).not.toBeNull();
    click(buttonByText(view.container, "Reset all to defaults"));
    expect(localStorage.getItem(CONTROLS_STORAGE_KEY)).toBeNull();
    expect(view.container.querySelector('[data-action="save"] .chip')?.textContent).toContain("Ctrl+S");
    view.unmount();
  });
});
