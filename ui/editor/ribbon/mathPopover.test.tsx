// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { render, type Rendered } from "../../app/testing/render";
import { MathPopover } from "./MathPopover";
import { CARET_STYLE_ID, FRACTION, mathKeyAction } from "./mathKeys";

// A math field with the library's surface the popover uses: typed text and
// insertions build its value; its bindings start with the library's own.
class FakeField extends HTMLElement {
  value = "";
  mode = "math";
  inserted: string[] = [];
  keybindings: readonly { key: string; command: unknown }[] = [
    { key: "/", command: ["insert", "\\frac{#@}{#?}"] },
    { key: "[NumpadDivide]", command: ["insert", "\\frac{#@}{#?}"] },
    { key: "alt+[NumpadDivide]", command: ["insert", "\\frac{#?}{#@}"] },
    { key: "ctrl+z", command: "undo" },
  ];
  constructor() {
    super();
    this.attachShadow({ mode: "open" }).appendChild(document.createElement("textarea"));
  }
  connectedCallback() {
    this.tabIndex = 0;
  }
  insert(tex: string) {
    this.inserted.push(tex);
    this.value += tex === FRACTION ? "\\frac{" + this.value + "}{}" : tex;
    return true;
  }
  executeCommand(command: unknown) {
    if (Array.isArray(command) && command[0] === "typedText") this.value += String(command[1]);
    return true;
  }
}

vi.mock("mathlive", () => {
  if (!customElements.get("math-field")) customElements.define("math-field", FakeField);
  return { MathfieldElement: FakeField };
});

const key = (target: EventTarget, k: string, mods: Partial<KeyboardEventInit> = {}) => {
  const e = new KeyboardEvent("keydown", { key: k, bubbles: true, cancelable: true, composed: true, ...mods });
  act(() => void target.dispatchEvent(e));
  return e;
};

async function fieldOf(shown: Rendered): Promise<FakeField> {
  await vi.waitFor(() => expect(shown.container.querySelector("math-field")).not.toBeNull());
  return shown.container.querySelector("math-field") as FakeField;
}

describe("the math popover", () => {
  let span: HTMLElement;
  let text: HTMLElement;
  let shown: Rendered | null = null;
  const done = vi.fn();
  beforeEach(() => {
    text = document.createElement("div");
    text.contentEditable = "true";
    span = document.createElement("span");
    text.appendChild(span);
    document.body.appendChild(text);
    done.mockReset();
  });
  afterEach(() => {
    shown?.unmount();
    shown = null;
    text.remove();
  });

  it("keeps keys typed before the field took focus, in order, and Enter then commits", async () => {
    text.focus();
    shown = render(<MathPopover edit={{ span, initial: "", isNew: true }} onDone={done} />);
    const typed = ["v", "=", "a", "t"].map((k) => key(text, k));
    expect(typed.every((e) => e.defaultPrevented)).toBe(true);
    const field = await fieldOf(shown);
    expect(field.value).toBe("v=at");
    key(text, "Enter");
    expect(done).toHaveBeenCalledWith(true);
    expect(span.dataset.tex).toBe("v=at");
  });

  it("finishes with commit on a press outside, not on one inside or on the library's pop-ups", async () => {
    shown = render(<MathPopover edit={{ span, initial: "x", isNew: false }} onDone={done} />);
    const field = await fieldOf(shown);
    const press = (target: Element) =>
      act(() => void target.dispatchEvent(new PointerEvent("pointerdown", { bubbles: true })));
    press(shown.container.querySelector(".math-glyph")!);
    const libraryPopover = document.createElement("div");
    libraryPopover.className = "ML__popover";
    document.body.appendChild(libraryPopover);
    press(libraryPopover);
    expect(done).not.toHaveBeenCalled();
    field.value = "x^2";
    press(document.body);
    press(document.body);
    expect(done.mock.calls).toEqual([[true]]);
    expect(span.dataset.tex).toBe("x^2");
    libraryPopover.remove();
  });

  it("takes out the library's fraction bindings, adds its caret style once, and makes its own fraction on /", async () => {
    shown = render(<MathPopover edit={{ span, initial: "a", isNew: false }} onDone={done} />);
    const field = await fieldOf(shown);
    field.value = "a";
    expect(field.keybindings.map((b) => b.key)).toEqual(["ctrl+z"]);
    await new Promise((r) => setTimeout(r, 60));
    expect(field.shadowRoot!.querySelectorAll(`#${CARET_STYLE_ID}`)).toHaveLength(1);
    const slash = key(field.shadowRoot!.querySelector("textarea")!, "/");
    expect([slash.defaultPrevented, field.inserted]).toEqual([true, [FRACTION]]);
    expect(span.dataset.tex).toBe("a\\frac{a}{}");
    for (const mods of [{ shiftKey: true }, { ctrlKey: true }, { altKey: true }, { metaKey: true }])
      expect(key(field, "Enter", mods).defaultPrevented).toBe(false);
    expect(done).not.toHaveBeenCalled();
  });

  it("leaves keys to the library where they are not its own", () => {
    const k = (key: string, mods: Partial<KeyboardEventInit> = {}) => ({
      key,
      shiftKey: false,
      ctrlKey: false,
      metaKey: false,
      altKey: false,
      ...mods,
    });
    expect(
      [
        [k("/"), "math"],
        [k("/"), "text"],
        [k("/"), "latex"],
        [k("Enter"), "math"],
        [k("Enter", { shiftKey: true }), "math"],
        [k("Enter", { altKey: true }), "math"],
        [k("Escape"), "math"],
        [k("Escape", { isComposing: true }), "math"],
        [k("a"), "math"],
      ].map(([e, mode]) => mathKeyAction(e as ReturnType<typeof k>, mode as string)),
    ).toEqual(["fraction", null, null, "commit", null, null, "cancel", null, null]);
  });
});
