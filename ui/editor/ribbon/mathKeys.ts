// The math field's own keys and looks: what a key does in the field, the
// library's fraction bindings taken out (the field has its own "/"), the
// caret style put into its shadow root, and the keys typed before the field
// could take focus, kept for it.

export interface KeyLike {
  key: string;
  shiftKey: boolean;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
  isComposing?: boolean;
}

export type MathKeyAction = "fraction" | "commit" | "cancel";

/** What a key pressed in the field does beyond the library's own handling; null leaves it to the library. */
export function mathKeyAction(e: KeyLike, mode: string): MathKeyAction | null {
  if (e.isComposing || e.ctrlKey || e.metaKey || e.altKey) return null;
  if (e.key === "/") return mode === "text" || mode === "latex" ? null : "fraction";
  if (e.key === "Enter") return e.shiftKey ? null : "commit";
  if (e.key === "Escape") return "cancel";
  return null;
}

/** The fraction "/" makes: the selection (or what stands before the caret) over an empty denominator. */
export const FRACTION = "\\frac{#@}{#?}";

interface BindingLike {
  command?: unknown;
}

function insertsFraction(command: unknown): boolean {
  if (typeof command === "string") return command.includes("\\frac");
  return Array.isArray(command) && command.some(insertsFraction);
}

/** The bindings without those whose command inserts a TeX fraction. */
export function withoutFractionBindings<T extends BindingLike>(bindings: readonly T[]): T[] {
  return bindings.filter((b) => !insertsFraction(b.command));
}

export const CARET_STYLE_ID = "tn-math-caret";

const CARET_STYLE = `:host {
  --caret-color: var(--accent, #2f6fde);
  --selection-background-color: transparent;
  --contains-highlight-background-color: transparent;
  --highlight-text: transparent;
}`;

/** Puts the field's caret style into its shadow root once. */
export function addCaretStyle(field: HTMLElement): void {
  const root = field.shadowRoot;
  if (!root || root.getElementById(CARET_STYLE_ID)) return;
  const style = document.createElement("style");
  style.id = CARET_STYLE_ID;
  style.textContent = CARET_STYLE;
  root.appendChild(style);
}

/** A key typed into the formula: a character, or one of the keys that edit or finish it. */
export function isFormulaKey(e: KeyLike): boolean {
  if (e.isComposing || e.ctrlKey || e.metaKey || e.altKey) return false;
  return e.key.length === 1 || e.key === "Enter" || e.key === "Escape" || e.key === "Backspace";
}
