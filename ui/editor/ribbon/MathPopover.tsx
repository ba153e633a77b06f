// The math editor: a popover (`math-pop`) holding a MathLive field, opened
// on a math span. Enter (or "Done", or a press outside) writes the TeX into
// the span, Escape (or "Cancel") puts the old TeX back, or removes a span
// made for it. Keys typed before the field has taken focus go into it.

import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { renderTex } from "../richtext/math";
import { updateMathSpan } from "../richtext/mathSpan";
import {
  FRACTION,
  addCaretStyle,
  isFormulaKey,
  mathKeyAction,
  withoutFractionBindings,
  type KeyLike,
  type MathKeyAction,
} from "./mathKeys";

/** The palette: category key, label, and items of TeX with an optional preview. */
export const MATH_PALETTE: readonly { key: string; label: string; items: readonly (string | [string, string])[] }[] = [
  {
    key: "structures",
    label: "Structures",
    items: [
      ["\\frac{}{}", "\\frac{a}{b}"],
      ["\\sqrt{}", "\\sqrt{x}"],
      ["\\sqrt[]{}", "\\sqrt[n]{x}"],
      ["^{}", "x^{2}"],
      ["_{}", "x_{i}"],
      ["\\sum_{}^{}", "\\sum_{i=1}^{n}"],
      ["\\int_{}^{}", "\\int_{a}^{b}"],
      ["\\lim_{}", "\\lim_{x \\to 0}"],
      ["\\begin{pmatrix}{} & {} \\\\ {} & {}\\end{pmatrix}", "\\begin{pmatrix}a & b \\\\ c & d\\end{pmatrix}"],
      ["\\left({}\\right)", "\\left(x\\right)"],
      ["\\left|{}\\right|", "\\left|x\\right|"],
      ["'", "f'"],
    ],
  },
  {
    key: "greek",
    label: "Greek",
    items: [
      "\\alpha",
      "\\beta",
      "\\gamma",
      "\\delta",
      "\\epsilon",
      "\\zeta",
      "\\eta",
      "\\theta",
      "\\iota",
      "\\kappa",
      "\\lambda",
      "\\mu",
      "\\nu",
      "\\xi",
      "\\pi",
      "\\rho",
      "\\sigma",
      "\\tau",
      "\\upsilon",
      "\\phi",
      "\\chi",
      "\\psi",
      "\\omega",
      "\\Gamma",
      "\\Delta",
      "\\Theta",
      "\\Lambda",
      "\\Pi",
      "\\Sigma",
      "\\Phi",
      "\\Psi",
      "\\Omega",
    ],
  },
  {
    key: "operators",
    label: "Operators",
    items: [
      "\\pm",
      "\\mp",
      "\\times",
      "\\div",
      "\\cdot",
      "\\circ",
      "\\oplus",
      "\\otimes",
      "/",
      "\\partial",
      "\\nabla",
      ["\\prod_{}^{}", "\\prod_{i=1}^{n}"],
      "!",
      "\\ast",
    ],
  },
  {
    key: "relations",
    label: "Relations",
    items: [
      "=",
      "\\neq",
      "\\approx",
      "\\equiv",
      "\\leq",
      "\\geq",
      "\\ll",
      "\\gg",
      "\\in",
      "\\notin",
      "\\subset",
      "\\subseteq",
      "\\cup",
      "\\cap",
      "\\to",
      "\\Rightarrow",
      "\\leftrightarrow",
      "\\infty",
      "\\propto",
      "\\sim",
    ],
  },
  {
    key: "symbols",
    label: "Symbols",
    items: [
      "\\cdots",
      "\\ldots",
      "\\vdots",
      "\\ddots",
      "\\angle",
      "\\degree",
      "'",
      "\\prime",
      "\\parallel",
      "\\perp",
      "\\forall",
      "\\exists",
      "\\neg",
      "\\emptyset",
      "\\hbar",
      "\\ell",
    ],
  },
];

/** Where the popover stands: under its span, or above it when the room below is short. */
export function popoverPlace(
  span: { left: number; top: number; bottom: number },
  width: number,
  height: number,
): { left: number; top: number } {
  const left = Math.max(8, Math.min(span.left, width - 460 - 8));
  const below = span.bottom + 8;
  return { left, top: below > height - 220 ? Math.max(8, span.top - 210) : below };
}

/** The span's own colour, else that of its nearest coloured ancestor. */
function inheritedColour(span: HTMLElement): string {
  for (let el: HTMLElement | null = span; el; el = el.parentElement) {
    if (el.style.color) return el.style.color;
    if (el.classList.contains("content")) break;
  }
  return "";
}

/** What a palette item puts into the field: each empty group a placeholder. */
export function paletteInsertion(tex: string): string {
  return tex.split("{}").join("{\\placeholder{}}");
}

/** The field's TeX as the span keeps it. */
export function fieldTex(value: string): string {
  return value
    .replace(/\\mleft/g, "\\left")
    .replace(/\\mright/g, "\\right")
    .replace(/\\placeholder\{([^{}]*)\}/g, "$1");
}

export interface MathEdit {
  span: HTMLElement;
  initial: string;
  isNew: boolean;
}

interface MathFieldLike extends HTMLElement {
  value: string;
  mode?: string;
  keybindings?: readonly { command?: unknown }[];
  insert(tex: string, options?: Record<string, unknown>): boolean;
  executeCommand?(command: unknown): boolean;
  getValue?(format?: string): string;
}

// MathLive's own pop-ups (suggestions, environments) stand outside the popover.
const LIBRARY_POPOVERS = "#mathlive-suggestion-popover, #mathlive-environment-popover, .ML__popover";

let loading: Promise<unknown> | null = null;

/** MathLive is loaded the first time the editor opens. */
function loadMathLive(): Promise<unknown> {
  loading ??= import("mathlive").then((m) => {
    // Fonts come bundled through the style sheet; no sounds are played.
    m.MathfieldElement.fontsDirectory = null;
    m.MathfieldElement.soundsDirectory = null;
  });
  return loading;
}

export function MathPopover({ edit, onDone }: { edit: MathEdit; onDone(committed: boolean): void }) {
  const host = useRef<HTMLDivElement>(null);
  const field = useRef<MathFieldLike | null>(null);
  const done = useRef(onDone);
  done.current = onDone;

  const finished = useRef(false);
  const finish = (commit: boolean) => {
    if (finished.current) return;
    finished.current = true;
    const span = edit.span;
    if (commit) {
      const tex = field.current ? fieldTex(field.current.value) : edit.initial;
      if (!tex.trim() && edit.isNew) span.remove();
      else updateMathSpan(span, tex);
    } else if (edit.isNew) span.remove();
    else updateMathSpan(span, edit.initial);
    field.current = null;
    done.current(commit);
  };
  const finishRef = useRef(finish);
  finishRef.current = finish;

  // Runs a key's own action; false when the key is the library's to handle.
  const act = (action: MathKeyAction | null): boolean => {
    const mf = field.current;
    if (!action || !mf) return false;
    if (action === "fraction") {
      mf.insert(FRACTION, { selectionMode: "placeholder", focus: true });
      updateMathSpan(edit.span, fieldTex(mf.value));
    } else finishRef.current(action === "commit");
    return true;
  };
  const actRef = useRef(act);
  actRef.current = act;

  // Keys pressed while focus is still outside the field (MathLive loads, the
  // field takes focus a moment later): each goes into the field, now or once
  // it is there, so a formula typed straight after opening keeps every key.
  const early = useRef<KeyLike[]>([]);
  const typeInto = (mf: MathFieldLike, key: KeyLike) => {
    if (actRef.current(mathKeyAction(key, mf.mode ?? "math"))) return;
    mf.focus();
    if (key.key === "Backspace") mf.executeCommand?.("deleteBackward");
    else mf.executeCommand?.(["typedText", key.key, { focus: true, feedback: false, simulateKeystroke: true }]);
    updateMathSpan(edit.span, fieldTex(mf.value));
  };
  const typeIntoRef = useRef(typeInto);
  typeIntoRef.current = typeInto;
  useLayoutEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      const mf = field.current;
      if (mf && e.composedPath().includes(mf)) return;
      if (!isFormulaKey(e)) return;
      e.preventDefault();
      e.stopPropagation();
      const key = { key: e.key, shiftKey: e.shiftKey, ctrlKey: false, metaKey: false, altKey: false };
      if (mf) typeIntoRef.current(mf, key);
      else early.current.push(key);
    };
    // A press outside the popover finishes the edit, keeping what was typed.
    const onPress = (e: PointerEvent) => {
      const target = e.target;
      if (!(target instanceof Node) || popRef.current?.contains(target)) return;
      if (target instanceof Element && target.closest(LIBRARY_POPOVERS)) return;
      finishRef.current(true);
    };
    window.addEventListener("keydown", onKey, true);
    document.addEventListener("pointerdown", onPress, true);
    return () => {
      window.removeEventListener("keydown", onKey, true);
      document.removeEventListener("pointerdown", onPress, true);
    };
  }, []);

  useEffect(() => {
    let gone = false;
    loadMathLive().then(
      () => {
        if (gone || !host.current) return;
        const mf = document.createElement("math-field") as MathFieldLike;
        mf.className = "math-field";
        // Typed TeX stays as typed: no automatic fences or superscripts.
        Object.assign(mf, {
          smartFence: false,
          smartSuperscript: false,
          mathModeSpace: "\\ ",
          mathVirtualKeyboardPolicy: "manual",
        });
        mf.setAttribute("placeholder", "\\text{Type or pick a symbol}");
        mf.style.color = inheritedColour(edit.span);
        mf.value = edit.initial;
        mf.addEventListener(
          "keydown",
          (e) => {
            if (!actRef.current(mathKeyAction(e, mf.mode ?? "math"))) return;
            e.preventDefault();
            e.stopPropagation();
          },
          { capture: true },
        );
        mf.addEventListener("input", () => updateMathSpan(edit.span, fieldTex(mf.value)));
        host.current.appendChild(mf);
        try {
          (mf as unknown as { menuItems: unknown[] }).menuItems = [];
        } catch {
          // An older field without a menu: nothing to empty.
        }
        if (mf.keybindings) mf.keybindings = withoutFractionBindings(mf.keybindings);
        addCaretStyle(mf);
        field.current = mf;
        mf.focus();
        if (!mf.value) (mf as unknown as { position?: number }).position = 0;
        const typed = early.current.splice(0);
        for (const key of typed) {
          if (!field.current) break;
          typeIntoRef.current(mf, key);
        }
        window.setTimeout(() => {
          if (gone || !field.current) return;
          addCaretStyle(mf);
          if (!mf.contains(document.activeElement) && document.activeElement !== mf) mf.focus();
          if (!mf.value) (mf as unknown as { position?: number }).position = 0;
        }, 30);
      },
      () => finishRef.current(false),
    );
    return () => {
      gone = true;
    };
  }, [edit]);

  const [cat, setCat] = useState<string | null>("structures");
  const popRef = useRef<HTMLDivElement>(null);
  const [, setTick] = useState(0);
  // The popover follows its span when the page scrolls or the window resizes.
  useEffect(() => {
    const again = (e: Event) => {
      if (e.type === "scroll" && e.target instanceof Node && popRef.current?.contains(e.target)) return;
      setTick((n) => n + 1);
    };
    window.addEventListener("scroll", again, true);
    window.addEventListener("resize", again);
    return () => {
      window.removeEventListener("scroll", again, true);
      window.removeEventListener("resize", again);
    };
  }, []);
  const pick = (tex: string) => {
    const mf = field.current;
    if (!mf) return;
    mf.insert(paletteInsertion(tex), { selectionMode: tex.includes("{}") ? "placeholder" : "after", focus: true });
    mf.focus();
    updateMathSpan(edit.span, fieldTex(mf.value));
  };
  const open = MATH_PALETTE.find((c) => c.key === cat);
  return (
    <div
      ref={popRef}
      className="math-pop"
      style={{
        position: "fixed",
        ...popoverPlace(edit.span.getBoundingClientRect(), window.innerWidth, window.innerHeight),
        zIndex: 2000000,
      }}
      onPointerDown={(e) => e.stopPropagation()}
    >
      <div ref={host} className="math-field-host" />
      <div className="math-cats">
        {MATH_PALETTE.map((c) => (
          <button
            key={c.key}
            type="button"
            className={`math-cat-btn${cat === c.key ? " open" : ""}`}
            onMouseDown={(e) => e.preventDefault()}
            onClick={() => setCat(cat === c.key ? null : c.key)}
          >
            {c.label}
          </button>
        ))}
      </div>
      {open && (
        <div className="math-glyphs">
          {open.items.map((item) => {
            const [tex, shown] = typeof item === "string" ? [item, item] : item;
            return (
              <button
                key={tex}
                type="button"
                className="math-glyph"
                title={tex}
                onMouseDown={(e) => e.preventDefault()}
                onClick={() => pick(tex)}
                dangerouslySetInnerHTML={{ __html: renderTex(shown) }}
              />
            );
          })}
        </div>
      )}
      <div className="math-pop-actions">
        <button type="button" onMouseDown={(e) => e.preventDefault()} onClick={() => finish(true)}>
          Done (Enter)
        </button>
        <button type="button" onMouseDown={(e) => e.preventDefault()} onClick={() => finish(false)}>
          Cancel (Esc)
        </button>
      </div>
      <p className="math-pop-hint">Type / to put one part over another. Tab moves between them. Enter finishes.</p>
    </div>
  );
}
