// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { render, type Rendered } from "../app/testing/render";
import { CalculatorCard, TEXT_KEY, WIDTH_KEY } from "./CalculatorCard";
import { SAVED_STATE_KEY } from "./saved";

let view: Rendered | null = null;
let writeText: ReturnType<typeof vi.fn>;

function setWindow(width: number, height: number) {
  Object.defineProperty(window, "innerWidth", { value: width, configurable: true });
  Object.defineProperty(window, "innerHeight", { value: height, configurable: true });
}

beforeEach(() => {
  localStorage.clear();
  setWindow(1600, 1200);
  writeText = vi.fn(async () => undefined);
  Object.defineProperty(navigator, "clipboard", { value: { writeText }, configurable: true });
});

afterEach(() => {
  view?.unmount();
  view = null;
  vi.useRealTimers();
});

function open(onClose = vi.fn()) {
  view = render(<CalculatorCard onClose={onClose} />);
  return { card: view.container.querySelector<HTMLElement>(".calc-card")!, onClose };
}

function key(card: HTMLElement, k: string, init: KeyboardEventInit = {}) {
  act(() => {
    card.dispatchEvent(new KeyboardEvent("keydown", { key: k, bubbles: true, cancelable: true, ...init }));
  });
}

function typeKeys(card: HTMLElement, text: string) {
  for (const ch of text) key(card, ch);
}

function pointer(el: Element, type: string, x = 0, y = 0) {
  act(() => {
    el.dispatchEvent(new MouseEvent(type, { bubbles: true, cancelable: true, button: 0, clientX: x, clientY: y }));
  });
}

const expression = (card: HTMLElement) => card.querySelector(".calc-expr")!.textContent;
const resultText = (card: HTMLElement) => card.querySelector(".calc-result")!.textContent;

describe("size and place", () => {
  it("clamps a stored width of 1000 to 420 pixels", () => {
    localStorage.setItem(WIDTH_KEY, "1000");
    expect(open().card.style.width).toBe("420px");
  });

  it("limits the width on a short window, and again when it shrinks", () => {
    setWindow(1600, 500);
    expect(open().card.style.width).toBe("223px");
    view!.unmount();
    setWindow(1600, 1200);
    const { card } = open();
    expect(card.style.width).toBe("280px");
    setWindow(1600, 500);
    act(() => void window.dispatchEvent(new Event("resize")));
    expect(card.style.width).toBe("223px");
  });

  it("sizes the display text within its limits and stores it", () => {
    localStorage.setItem(TEXT_KEY, "1.4");
    const { card } = open();
    const larger = card.querySelector<HTMLButtonElement>('[title="Larger display text (Ctrl + wheel)"]')!;
    act(() => larger.click());
    expect(localStorage.getItem(TEXT_KEY)).toBe("1.45");
    expect(larger.disabled).toBe(true);
  });
});

describe("pointer input", () => {
  it("repeats a held DEL after 420 ms and then every 70 ms", () => {
    vi.useFakeTimers();
    const { card } = open();
    typeKeys(card, "12345");
    const del = card.querySelector('[data-key="del"]')!;
    pointer(del, "pointerdown");
    expect(expression(card)).toBe("1234");
    act(() => void vi.advanceTimersByTime(419));
    expect(expression(card)).toBe("1234");
    act(() => void vi.advanceTimersByTime(1));
    expect(expression(card)).toBe("123");
    act(() => void vi.advanceTimersByTime(70));
    expect(expression(card)).toBe("12");
    pointer(del, "pointerup");
    act(() => void vi.advanceTimersByTime(500));
    expect(expression(card)).toBe("12");
  });

  it("ignores the pad's centre and presses outside it, and maps its sides to the cursor keys", () => {
    const { card } = open();
    typeKeys(card, "1+2=");
    const pad = card.querySelector<HTMLElement>('[data-testid="calc-pad"]')!;
    // The pad's box is 104% of the ellipse: 208 × 104 pixels here, its centre at (204, 152).
    pad.getBoundingClientRect = () =>
      ({ left: 100, top: 100, width: 208, height: 104, right: 308, bottom: 204 }) as DOMRect;
    pointer(pad, "pointerdown", 204, 152);
    expect(resultText(card)).toBe("3");
    pointer(pad, "pointerdown", 101, 101);
    expect(resultText(card)).toBe("3");
    pointer(pad, "pointerdown", 130, 152);
    expect(resultText(card)).toBe("");
  });

  it("lights SHIFT while its layer is on", () => {
    const { card } = open();
    const shift = card.querySelector('[data-key="shift"]')!;
    pointer(shift, "pointerdown");
    expect(shift.className).toContain("lit");
  });
});

describe("keyboard", () => {
  it("clears SHIFT with the first Escape and closes with the second", () => {
    const { card, onClose } = open();
    pointer(card.querySelector('[data-key="shift"]')!, "pointerdown");
    key(card, "Escape");
    expect(card.querySelector('[data-key="shift"]')!.className).not.toContain("lit");
    expect(onClose).not.toHaveBeenCalled();
    key(card, "Escape");
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("presses AC with Escape while an overlay is shown", () => {
    const { card, onClose } = open();
    typeKeys(card, "1:0=");
    expect(card.textContent).toContain("Math ERROR");
    key(card, "Escape");
    expect(card.textContent).not.toContain("Math ERROR");
    expect(onClose).not.toHaveBeenCalled();
  });

  it("copies the result with the decimal comma", () => {
    const { card } = open();
    typeKeys(card, "1.5");
    pointer(card.querySelector('[data-key="shift"]')!, "pointerdown");
    key(card, "=");
    key(card, "c", { ctrlKey: true });
    expect(writeText).toHaveBeenLastCalledWith("1,5");
    expect(resultText(card)).toContain("Copied result");
    typeKeys(card, "1.5=");
    key(card, "c", { ctrlKey: true });
    expect(writeText).toHaveBeenLastCalledWith("(3)/(2)");
  });

  it("wraps the number before / into a fraction, and saves after every key", () => {
    const { card } = open();
    typeKeys(card, "1/2=");
    expect(card.querySelector(".calc-result .cs-frac")).not.toBeNull();
    const saved = JSON.parse(localStorage.getItem(SAVED_STATE_KEY)!);
    expect(saved.history).toEqual([{ expr: [["frac", ["1"], ["2"]]], val: { v: 0.5, ex: [["1", "2", "1", 0, 0]] } }]);
  });

  it("holds the focus in a read-only field, so fields-aware canvas keys stay off", () => {
    const { card } = open();
    const focus = () => document.activeElement as HTMLInputElement;
    expect(focus().tagName).toBe("INPUT");
    expect(focus().readOnly).toBe(true);
    expect(card.contains(focus())).toBe(true);
    act(() => void focus().blur());
    pointer(card.querySelector('[data-key="7"]')!, "pointerdown");
    expect(focus().className).toBe("calc-keys");
    const backspace = new KeyboardEvent("keydown", { key: "Backspace", bubbles: true, cancelable: true });
    act(() => void focus().dispatchEvent(backspace));
    expect(backspace.defaultPrevented).toBe(true);
    expect(expression(card)).toBe("");
  });

  it("closes when the engine asks (SHIFT AC)", () => {
    const { card, onClose } = open();
    pointer(card.querySelector('[data-key="shift"]')!, "pointerdown");
    key(card, "Delete");
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});
