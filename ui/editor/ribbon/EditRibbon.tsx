// The Edit section's text controls: formatting toggles, the size field and
// colour swatches. The notebook shell places it between Undo/Redo and its
// Fold and Media buttons. Pressing a control keeps focus and the text
// selection where they are; commands act on the last selection inside a
// text window.

import { useEffect, useRef, useState } from "react";
import "mathlive/fonts.css";
import { keyBindings } from "../../app/keys/keyBindings";
import { noteKeyCommand } from "../keys";
import { insertMathSpanAtCaret } from "../richtext/mathSpan";
import { MathPopover, type MathEdit } from "./MathPopover";
import { applySize, contentOf, repairUnderlineColours, restoreSelection, saveSelection, type SavedSelection } from "../richtext/format";
import { ladderStep } from "../richtext/ladder";
import { readTextPrefs, recordLastTextColor, sizeEntry, SWATCHES, writeTextPrefs } from "./prefs";

export const NO_TEXT_WINDOW = "Click into a text window first";

const TOGGLES = [
  { command: "bold", label: "B", title: "Bold" },
  { command: "italic", label: "I", title: "Italic" },
  { command: "underline", label: "U", title: "Underline" },
  { command: "strikeThrough", label: "S", title: "Strikethrough" },
  { command: "subscript", label: "x₂", title: "Subscript" },
  { command: "superscript", label: "x²", title: "Superscript" },
  { command: "removeFormat", label: "⌫", title: "Clear formatting" },
] as const;

export interface EditRibbonProps {
  snapshot(label: string, coalesceMs?: number): void;
  onToast(text: string): void;
  /** The text window the canvas selection holds alone (formatted as a whole). */
  markedId?: string | null;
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

export function EditRibbon({ snapshot, onToast, markedId }: EditRibbonProps) {
  const saved = useRef<SavedSelection | null>(null);
  const [entry, setEntry] = useState<string | null>(null);
  const [size, setSize] = useState(() => readTextPrefs().size);
  const [math, setMath] = useState<MathEdit | null>(null);
  const mathOpen = useRef(false);
  mathOpen.current = !!math;

  useEffect(() => {
    const track = () => {
      const now = saveSelection();
      if (now) saved.current = now;
      else if (!contentOf(document.activeElement) && !document.activeElement?.closest(".edit-ribbon")) saved.current = null;
    };
    document.addEventListener("selectionchange", track);
    return () => document.removeEventListener("selectionchange", track);
  }, []);

  const insertMath = () => {
    if (mathOpen.current) return;
    if (!restoreSelection(saved.current)) return onToast(NO_TEXT_WINDOW);
    snapshot("math", 0);
    const span = insertMathSpanAtCaret();
    if (span) setMath({ span, initial: "", isNew: true });
  };
  const insertMathRef = useRef(insertMath);
  insertMathRef.current = insertMath;

  // Ctrl+M (the note layer's "math") and double clicks on formulas.
  useEffect(() => {
    const key = (e: KeyboardEvent) => {
      if (noteKeyCommand(e, keyBindings) !== "math") return;
      e.preventDefault();
      insertMathRef.current();
    };
    const dbl = (e: MouseEvent) => {
      const span = e.target instanceof Element ? (e.target.closest(".text-window .content .tn-math") as HTMLElement | null) : null;
      if (!span || mathOpen.current) return;
      e.preventDefault();
      setMath({ span, initial: span.getAttribute("data-tex") ?? "", isNew: false });
    };
    window.addEventListener("keydown", key);
    window.addEventListener("dblclick", dbl, true);
    return () => {
      window.removeEventListener("keydown", key);
      window.removeEventListener("dblclick", dbl, true);
    };
  }, []);

  const closeMath = () => {
    const content = math?.span.isConnected ? contentOf(math.span) : saved.current?.content;
    setMath(null);
    if (!content) return;
    content.focus({ preventScroll: true });
    content.dispatchEvent(new Event("input", { bubbles: true }));
  };

  const markedContent = (): HTMLElement | null =>
    markedId ? (document.querySelector(`.text-window.selected[data-oid="${CSS.escape(markedId)}"] .content`) as HTMLElement | null) : null;

  const setColour = (colour: string) => {
    writeTextPrefs({ ...readTextPrefs(), color: colour });
    recordLastTextColor(colour);
    const whole = markedContent();
    if (whole) {
      snapshot("format", 400);
      colourWholeContent(whole, colour);
      whole.dispatchEvent(new Event("input", { bubbles: true }));
      return;
    }
    if (!restoreSelection(saved.current)) return;
    snapshot("format", 400);
    document.execCommand("styleWithCSS", false, "true");
    document.execCommand("foreColor", false, colour);
    document.execCommand("styleWithCSS", false, "false");
    repairUnderlineColours(saved.current!.content);
    afterCommand(saved.current!.content);
  };

  const afterCommand = (content: HTMLElement) => {
    saved.current = saveSelection() ?? saved.current;
    content.dispatchEvent(new Event("input", { bubbles: true }));
  };

  const toggle = (command: string, title: string) => {
    if (!restoreSelection(saved.current)) return onToast(NO_TEXT_WINDOW);
    const content = saved.current!.content;
    const before = content.innerHTML;
    const collapsed = document.getSelection()?.isCollapsed ?? true;
    snapshot("format", 400);
    document.execCommand("styleWithCSS", false, "false");
    document.execCommand(command);
    repairUnderlineColours(content);
    if (!collapsed && content.innerHTML === before) onToast(`Select some text to ${title.toLowerCase()}`);
    afterCommand(content);
  };

  const applySizeNow = (points: number) => {
    const s = Math.max(5, Math.min(200, points));
    setSize(s);
    setEntry(null);
    writeTextPrefs({ ...readTextPrefs(), size: s });
    if (!restoreSelection(saved.current)) return;
    snapshot("format", 400);
    if (applySize(s)) afterCommand(saved.current!.content);
  };

  const keep = (e: React.PointerEvent | React.MouseEvent) => e.preventDefault();

  return (
    <div className="edit-ribbon" role="toolbar" aria-label="Text">
      {TOGGLES.map((t) => (
        <button key={t.command} type="button" className="rb-btn" data-command={t.command} title={t.title} onPointerDown={keep} onMouseDown={keep} onClick={() => toggle(t.command, t.title)}>
          {t.label}
        </button>
      ))}
      <button type="button" className="rb-btn" title="Smaller" onPointerDown={keep} onMouseDown={keep} onClick={() => applySizeNow(ladderStep(size, -1))}>−</button>
      <input
        className="rb-size"
        aria-label="Font size"
        value={entry ?? String(size)}
        onChange={(e) => setEntry(e.target.value)}
        onKeyDown={(e) => {
          if (e.key !== "Enter") return;
          e.preventDefault();
          const n = sizeEntry(entry ?? "");
          if (n === null) setEntry("");
          else applySizeNow(n);
        }}
        onBlur={() => setEntry(null)}
      />
      <button type="button" className="rb-btn" title="Larger" onPointerDown={keep} onMouseDown={keep} onClick={() => applySizeNow(ladderStep(size, 1))}>+</button>
      <span className="rb-swatches">
        {SWATCHES.map((c) => (
          <button key={c} type="button" className="swatch" data-color={c} title={c} style={{ background: c, width: 14, height: 14, padding: 0, border: "1px solid #0002" }} onPointerDown={keep} onMouseDown={keep} onClick={() => setColour(c)} />
        ))}
      </span>
      <button type="button" className="rb-btn" data-command="math" title="Insert math (Ctrl+M)" onPointerDown={keep} onMouseDown={keep} onClick={insertMath}>∑</button>
      {math && <MathPopover edit={math} onDone={closeMath} />}
    </div>
  );
}
