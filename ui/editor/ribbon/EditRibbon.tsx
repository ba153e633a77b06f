// The Edit section's text controls: formatting toggles, the size field and
// colour swatches. The notebook shell places it between Undo/Redo and its
// Fold and Media buttons. Pressing a control keeps focus and the text
// selection where they are; commands act on the last selection inside a
// text window.

import { useEffect, useRef, useState } from "react";
import "mathlive/fonts.css";
import "./ribbon.css";
import { keyBindings } from "../../app/keys/keyBindings";
import { noteKeyCommand } from "../keys";
import { insertMathSpanAtCaret } from "../richtext/mathSpan";
import { MathPopover, type MathEdit } from "./MathPopover";
import {
  applySize,
  contentOf,
  repairUnderlineColours,
  restoreSelection,
  saveSelection,
  type SavedSelection,
} from "../richtext/format";
import { ladderStep } from "../richtext/ladder";
import {
  lastTextColor,
  readTextPrefs,
  recordLastTextColor,
  sizeEntry,
  SWATCHES,
  writeTextPrefs,
  type TextPrefs,
} from "./prefs";
import { ColorControl } from "./ColorControl";
import { BulletControls, FontPicker, SizePicker, TablePicker, useWheel } from "./Pickers";
import { formatShortcut, formatWholeWindow, tableTextObject, themeTextColour } from "./textActions";
import {
  applyFont,
  applyPaint,
  caretFormat,
  insertBlockAtCaret,
  restyleBullets,
  setBullet as setBulletAttr,
  toggleBullets,
  topParagraphs,
  touchedParagraphs,
  windowFormat,
  type FormatState,
} from "../richtext/commands";
import { EMPTY_PARAGRAPH } from "../richtext/markup";
import { newTableMarkup } from "../richtext/tables";
import { objectsOf, withObjects, type Update } from "../model";

export const NO_TEXT_WINDOW = "Click into a text window first";

const TOGGLES = [
  { command: "bold", label: "B", title: "Bold", tip: "Bold (Ctrl+B) — scroll to toggle", key: "bold" },
  { command: "italic", label: "I", title: "Italic", tip: "Italic (Ctrl+I) — scroll to toggle", key: "italic" },
  {
    command: "underline",
    label: "U",
    title: "Underline",
    tip: "Underline (Ctrl+U) — scroll to toggle",
    key: "underline",
  },
  {
    command: "strikeThrough",
    label: "S",
    title: "Strikethrough",
    tip: "Strikethrough (Ctrl+-) — scroll to toggle",
    key: "strike",
  },
  { command: "subscript", label: "x₂", title: "Subscript", tip: "Subscript (Ctrl+=) — scroll to toggle", key: "sub" },
  {
    command: "superscript",
    label: "x²",
    title: "Superscript",
    tip: "Superscript (Ctrl+Shift+=) — scroll to toggle",
    key: "sup",
  },
] as const;

/** The tooltip names of the commands, for "Select some text to …". */
const COMMAND_TITLES: Record<string, string> = {
  bold: "Bold",
  italic: "Italic",
  underline: "Underline",
  strikeThrough: "Strikethrough",
  subscript: "Subscript",
  superscript: "Superscript",
  removeFormat: "Clear formatting",
};

export interface EditRibbonProps {
  snapshot(label: string, coalesceMs?: number): void;
  onToast(text: string): void;
  /** The text window the canvas selection holds alone (formatted as a whole). */
  markedId?: string | null;
  /** The note update, for a table inserted with no text window. */
  onUpdate?: (fn: Update) => void;
  /** The world point at the editor view's centre, when there is an editor. */
  center?: () => { x: number; y: number } | null;
}

/** A window's content colour: its own colour, and no covered run keeps one. */
export function colourWholeContent(content: HTMLElement, colour: string | null): void {
  content.style.color = colour ?? "";
  for (const el of Array.from(content.querySelectorAll<HTMLElement>("[style], font[color]"))) {
    if (el.closest(".tn-math") && !el.classList.contains("tn-math")) continue;
    el.style.color = "";
    el.removeAttribute("color");
    if (!el.getAttribute("style")) el.removeAttribute("style");
  }
}

export function EditRibbon({ snapshot, onToast, markedId, onUpdate, center }: EditRibbonProps) {
  const saved = useRef<SavedSelection | null>(null);
  const [entry, setEntry] = useState<string | null>(null);
  const [prefs, setPrefs] = useState(() => readTextPrefs());
  const [fmt, setFmt] = useState<FormatState | null>(null);
  const [bullet, setBullet] = useState("disc");
  const [math, setMath] = useState<MathEdit | null>(null);
  const [lastColour, setLastColour] = useState(() => lastTextColor());
  const mathOpen = useRef(false);
  mathOpen.current = !!math;
  const busy = useRef(false);
  const markedRef = useRef(markedId);
  markedRef.current = markedId;
  const stepper = useRef<HTMLSpanElement>(null);

  const markedContent = (): HTMLElement | null => {
    const id = markedRef.current;
    const c = id
      ? (document.querySelector(`.text-window.selected[data-oid="${CSS.escape(id)}"] .content`) as HTMLElement | null)
      : null;
    // A window being typed in is not marked as a whole.
    return c && !c.contains(document.activeElement) ? c : null;
  };

  const refresh = () => {
    const whole = markedContent();
    if (whole) {
      saved.current = null;
      setFmt(windowFormat(whole));
      return;
    }
    const now = saveSelection();
    if (now) {
      saved.current = now;
      setFmt(caretFormat(now.content));
    } else if (!contentOf(document.activeElement) && !document.activeElement?.closest(".edit-ribbon")) {
      saved.current = null;
      setFmt(null);
    }
  };
  const refreshRef = useRef(refresh);
  refreshRef.current = refresh;

  useEffect(() => {
    const track = () => {
      if (!busy.current) refreshRef.current();
    };
    document.addEventListener("selectionchange", track);
    return () => document.removeEventListener("selectionchange", track);
  }, []);
  useEffect(() => {
    if (!busy.current) refreshRef.current();
  }, [markedId]);

  const release = () =>
    requestAnimationFrame(() => {
      busy.current = false;
    });
  const press = () => {
    busy.current = true;
    const now = saveSelection();
    if (now) saved.current = now;
  };

  const afterCommand = (content: HTMLElement) => {
    saved.current = saveSelection() ?? saved.current;
    if (saved.current) setFmt(caretFormat(saved.current.content));
    content.dispatchEvent(new Event("input", { bubbles: true }));
  };

  /** Runs `action` on the marked window as a whole, else on the saved selection. */
  const applyToText = (action: () => boolean): boolean => {
    const whole = markedContent();
    if (whole) {
      busy.current = true;
      snapshot("format", 400);
      const ran = formatWholeWindow(whole, action);
      setFmt(windowFormat(whole));
      whole.dispatchEvent(new Event("input", { bubbles: true }));
      requestAnimationFrame(() =>
        requestAnimationFrame(() => {
          busy.current = false;
        }),
      );
      return ran;
    }
    if (!saved.current?.content.isConnected || !restoreSelection(saved.current)) {
      release();
      return false;
    }
    snapshot("format", 400);
    const ran = action();
    if (ran) afterCommand(saved.current.content);
    release();
    return ran;
  };

  const insertMath = () => {
    if (mathOpen.current) return;
    if (!restoreSelection(saved.current)) return onToast(NO_TEXT_WINDOW);
    snapshot("math", 0);
    const span = insertMathSpanAtCaret();
    if (span) setMath({ span, initial: "", isNew: true });
  };

  const toggle = (command: string) => {
    const title = COMMAND_TITLES[command] ?? command;
    const whole = markedContent();
    if (whole) {
      applyToText(() => {
        document.execCommand("styleWithCSS", false, "false");
        document.execCommand(command);
        repairUnderlineColours(whole);
        return true;
      });
      return;
    }
    if (!restoreSelection(saved.current)) {
      release();
      return onToast(NO_TEXT_WINDOW);
    }
    const content = saved.current!.content;
    const before = content.innerHTML;
    const collapsed = document.getSelection()?.isCollapsed ?? true;
    snapshot("format", 400);
    document.execCommand("styleWithCSS", false, "false");
    document.execCommand(command);
    repairUnderlineColours(content);
    if (!collapsed && content.innerHTML === before) onToast(`Select some text to ${title.toLowerCase()}`);
    afterCommand(content);
    release();
  };
  const toggleRef = useRef(toggle);
  toggleRef.current = toggle;
  const insertMathRef = useRef(insertMath);
  insertMathRef.current = insertMath;

  // Ctrl+M (the note layer's "math"), the formatting shortcuts and double
  // clicks on formulas.
  useEffect(() => {
    const key = (e: KeyboardEvent) => {
      if (noteKeyCommand(e, keyBindings) === "math") {
        e.preventDefault();
        insertMathRef.current();
        return;
      }
      const cmd = formatShortcut(e);
      if (!cmd || noteKeyCommand(e, keyBindings) !== null) return;
      const a = document.activeElement;
      if (!(a instanceof HTMLElement) || !a.isContentEditable || !a.closest(".canvas-wrap")) return;
      e.preventDefault();
      const now = saveSelection();
      if (now) saved.current = now;
      toggleRef.current(cmd);
    };
    const dbl = (e: MouseEvent) => {
      const span =
        e.target instanceof Element ? (e.target.closest(".text-window .content .tn-math") as HTMLElement | null) : null;
      if (!span || mathOpen.current) return;
      e.preventDefault();
      e.stopPropagation();
      snapshot("math", 0);
      setMath({ span, initial: span.getAttribute("data-tex") ?? "", isNew: false });
    };
    window.addEventListener("keydown", key);
    window.addEventListener("dblclick", dbl, true);
    return () => {
      window.removeEventListener("keydown", key);
      window.removeEventListener("dblclick", dbl, true);
    };
  }, [snapshot]);

  const closeMath = () => {
    const span = math?.span.isConnected ? math.span : null;
    const content = span ? contentOf(span) : saved.current?.content;
    setMath(null);
    if (!content) return;
    content.focus({ preventScroll: true });
    // Focus alone puts the caret at the window's start, where the next
    // formula or word would go; writing goes on after this formula.
    const selection = document.getSelection();
    if (span && selection) {
      const after = document.createRange();
      after.setStartAfter(span);
      after.collapse(true);
      selection.removeAllRanges();
      selection.addRange(after);
      saved.current = saveSelection() ?? saved.current;
    }
    content.dispatchEvent(new Event("input", { bubbles: true }));
  };

  const savePrefs = (next: TextPrefs) => {
    writeTextPrefs(next);
    setPrefs(next);
  };

  const setColour = (colour: string | null) => {
    const fallback = themeTextColour();
    savePrefs({
      ...readTextPrefs(),
      color: colour === null || (readTextPrefs().color === null && colour === fallback) ? null : colour,
    });
    if (colour) {
      recordLastTextColor(colour);
      setLastColour(lastTextColor());
    }
    const whole = markedContent();
    if (whole) {
      snapshot("format", 400);
      colourWholeContent(whole, colour);
      whole.dispatchEvent(new Event("input", { bubbles: true }));
      release();
      return;
    }
    applyToText(() => {
      const ran = applyPaint("color", colour, fallback);
      repairUnderlineColours(saved.current!.content);
      return ran;
    });
  };

  const setHighlight = (colour: string | null) => {
    if (colour) savePrefs({ ...readTextPrefs(), hl: colour });
    applyToText(() => applyPaint("highlight", colour, "transparent"));
  };

  const setFont = (family: string) => {
    savePrefs({ ...readTextPrefs(), font: family });
    applyToText(() => applyFont(family));
  };

  const currentSize = fmt?.size ?? prefs.size;
  const setSizeNow = (points: number) => {
    const s = Math.max(5, Math.min(200, points));
    setEntry(null);
    savePrefs({ ...readTextPrefs(), size: s });
    applyToText(() => applySize(s));
  };
  useWheel(stepper, (down) => setSizeNow(ladderStep(currentSize, down ? -1 : 1)));

  const bulletsOn = (style: string, toggleMode: boolean) => {
    const whole = markedContent();
    if (whole) {
      snapshot("bullets", 400);
      const paras = topParagraphs(whole);
      if (toggleMode) for (const p of paras) setBulletAttr(p, style);
      else restyleBullets(paras, style);
      whole.dispatchEvent(new Event("input", { bubbles: true }));
      setFmt(windowFormat(whole));
      release();
      return;
    }
    if (!restoreSelection(saved.current)) {
      release();
      if (toggleMode) onToast(NO_TEXT_WINDOW);
      return;
    }
    const content = saved.current!.content;
    const sel = document.getSelection()!;
    const paras = touchedParagraphs(content, sel);
    if (toggleMode) {
      if (paras.length) {
        snapshot("bullets", 400);
        toggleBullets(paras, style);
      }
    } else if (paras.some((p) => p.hasAttribute("data-bullet"))) {
      snapshot("bullets", 400);
      restyleBullets(paras, style);
    }
    content.dispatchEvent(new Event("input", { bubbles: true }));
    restoreSelection(saved.current);
    setFmt(caretFormat(content));
    release();
  };

  const insertTable = (rows: number, cols: number) => {
    const markup = newTableMarkup(rows, cols) + EMPTY_PARAGRAPH;
    if (saved.current?.content.isConnected && restoreSelection(saved.current)) {
      const content = saved.current.content;
      snapshot("table", 0);
      const table = insertBlockAtCaret(content, markup);
      const first = table?.querySelector("td .p");
      if (first) {
        const r = document.createRange();
        r.setStart(first, 0);
        r.collapse(true);
        const sel = document.getSelection();
        sel?.removeAllRanges();
        sel?.addRange(r);
        (first.closest("td") as HTMLElement | null)?.focus({ preventScroll: true });
      }
      content.dispatchEvent(new Event("input", { bubbles: true }));
      release();
      return;
    }
    release();
    if (!onUpdate) return onToast(NO_TEXT_WINDOW);
    snapshot("table", 0);
    const at = center?.() ?? null;
    onUpdate((n) => {
      const list = objectsOf(n);
      const obj = tableTextObject(
        rows,
        cols,
        at,
        Math.max(0, ...list.map((o) => (Number.isFinite(o.z) ? o.z : 0))) + 1,
      );
      return withObjects(n, [...list, obj]);
    });
  };

  const keep = (e: React.PointerEvent | React.MouseEvent) => {
    e.preventDefault();
    if (e.type === "pointerdown") press();
  };

  const togglesBox = useRef<HTMLSpanElement>(null);
  useWheel(togglesBox, (_down, e) => {
    const btn = (e.target instanceof Element ? e.target.closest("[data-toggle-cmd]") : null) as HTMLElement | null;
    if (btn) {
      press();
      toggle(btn.dataset.toggleCmd!);
    }
  });

  const font = fmt?.font ?? prefs.font;
  return (
    <div className="edit-ribbon" role="toolbar" aria-label="Text">
      <span ref={togglesBox} className="toggle-wheel-group">
        {TOGGLES.map((t) => (
          <button
            key={t.command}
            type="button"
            className={`rb-btn${fmt?.[t.key] ? " active" : ""}`}
            data-command={t.command}
            data-toggle-cmd={t.command}
            title={t.tip}
            onPointerDown={keep}
            onMouseDown={keep}
            onClick={() => toggle(t.command)}
          >
            {t.label}
          </button>
        ))}
      </span>
      <FontPicker
        font={font}
        onPick={(f) => {
          press();
          setFont(f);
        }}
        onPress={press}
      />
      <span ref={stepper} className="size-stepper" title="Font size — scroll to cycle">
        <button
          type="button"
          className="rb-btn"
          title="Smaller"
          onPointerDown={keep}
          onMouseDown={keep}
          onClick={() => setSizeNow(currentSize - 1)}
        >
          −
        </button>
        <input
          className="rb-size size-value"
          aria-label="Font size"
          title="Font size in points — type a value and press Enter"
          value={entry ?? String(currentSize)}
          onPointerDown={press}
          onChange={(e) => setEntry(e.target.value.replace(/[^\d]/g, ""))}
          onKeyDown={(e) => {
            if (e.key === "Escape") return setEntry(null);
            if (e.key !== "Enter") return;
            e.preventDefault();
            const n = sizeEntry(entry ?? "");
            if (n === null || !Number.isInteger(n)) setEntry("");
            else setSizeNow(n);
          }}
          onBlur={() => {
            const n = entry === null ? null : sizeEntry(entry);
            if (n !== null && Number.isInteger(n)) setSizeNow(n);
            else setEntry(null);
            release();
          }}
        />
        <button
          type="button"
          className="rb-btn"
          title="Larger"
          onPointerDown={keep}
          onMouseDown={keep}
          onClick={() => setSizeNow(currentSize + 1)}
        >
          +
        </button>
        <SizePicker size={currentSize} onPick={setSizeNow} />
      </span>
      {lastColour && (
        <button
          type="button"
          className="swatch last-colour"
          title={`Last used ${lastColour}`}
          style={{ background: lastColour }}
          onPointerDown={keep}
          onMouseDown={keep}
          onClick={() => setColour(lastColour)}
        />
      )}
      <span className="rb-swatches">
        {SWATCHES.map((c) => (
          <button
            key={c}
            type="button"
            className="swatch"
            data-color={c}
            title={c}
            style={{ background: c, width: 14, height: 14, padding: 0, border: "1px solid #0002" }}
            onPointerDown={keep}
            onMouseDown={keep}
            onClick={() => setColour(c)}
          />
        ))}
      </span>
      <ColorControl
        glyph="A"
        title="Text colour"
        className="text-color"
        value={fmt?.color ?? prefs.color ?? themeTextColour()}
        noneLabel="Default"
        onApply={setColour}
        onPress={press}
        onClose={release}
      />
      <ColorControl
        glyph="▮"
        title="Text highlight colour"
        className="text-highlight"
        value={fmt?.highlight ?? prefs.hl}
        noneLabel="No colour"
        onApply={setHighlight}
        onPress={press}
        onClose={release}
      />
      <button
        type="button"
        className="rb-btn"
        data-command="removeFormat"
        title="Clear formatting (Ctrl+Space)"
        onPointerDown={keep}
        onMouseDown={keep}
        onClick={() => toggle("removeFormat")}
      >
        Clear
      </button>
      <BulletControls
        style={bullet}
        active={!!fmt?.bullet}
        onToggle={() => bulletsOn(bullet, true)}
        onChoose={(s) => setBullet(s)}
        onStyle={(s) => {
          setBullet(s);
          press();
          bulletsOn(s, false);
        }}
      />
      <TablePicker onInsert={insertTable} onPress={press} />
      <button
        type="button"
        className="rb-btn"
        data-command="math"
        title="Insert math (Ctrl+M)"
        onPointerDown={keep}
        onMouseDown={keep}
        onClick={insertMath}
      >
        ∑
      </button>
      {math && <MathPopover edit={math} onDone={closeMath} />}
    </div>
  );
}
