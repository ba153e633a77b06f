// A text window: its blocks as editable markup. While the content has focus
// the page is the truth; the blocks catch up through commits (350 ms after
// the last change, at once on blur), and the editor's answer is never
// written back into a focused content, so typing never re-renders it.

import { memo, useEffect, useLayoutEffect, useMemo, useRef, type PointerEvent as ReactPointerEvent } from "react";
import type { TextObject } from "../model";
import { blocksToMarkup, EMPTY_PARAGRAPH, INDENT_STEP, MAX_INDENT, plainText } from "./markup";
import { cellAt, cellPosition, clearMarks, insertRow } from "./tables";
import { useTablePointer } from "./tablePointer";
import { fillDownTo, isBelowText } from "./below";

export const COMMIT_DELAY_MS = 350;
const TYPING_COALESCE_MS = 1200;
const INDENT_COALESCE_MS = 700;
/** Alt+arrow in a table cell: the neighbouring cell, as [rows, columns]. */
const ARROW_STEPS: Record<string, readonly [number, number]> = {
  ArrowUp: [-1, 0],
  ArrowDown: [1, 0],
  ArrowLeft: [0, -1],
  ArrowRight: [0, 1],
};

export interface TextWindowProps {
  obj: TextObject;
  selected: boolean;
  canvasHighlight?: boolean;
  editable: boolean;
  showResize?: boolean;
  moving?: boolean;
  highlight?: boolean;
  /** Focus the content once mounted (a window just made by a click). */
  autoFocus?: boolean;
  onCommit(id: string, content: HTMLElement): void;
  onHeight?(id: string, height: number): void;
  onGrowWidth?(id: string, width: number, kind: "type" | "table"): void;
  onEditStart?(id: string): void;
  onPress?(e: ReactPointerEvent, id: string): void;
  /** A double press below the text: a new window at that client point. */
  onCreateAt?(client: { x: number; y: number }): void;
  snapshot(label: string, coalesceMs?: number): void;
}

/** Blank text (em spaces do not count), and no table, math or picture. */
export function contentIsEmpty(content: HTMLElement): boolean {
  const text = (content.textContent ?? "").replace(/[\u2003\u200b]/g, "").trim();
  return !text && !content.querySelector("table, .tn-math, img");
}

function paragraphOf(node: Node | null, content: HTMLElement): HTMLElement | null {
  let el: Node | null = node;
  while (el && el !== content) {
    if (el instanceof HTMLElement && el.classList.contains("p") && el.parentElement === content) return el;
    el = el.parentNode;
  }
  return null;
}

function setIndent(p: HTMLElement, indent: number): void {
  const n = Math.max(0, Math.min(MAX_INDENT, indent));
  p.setAttribute("data-indent", String(n));
  p.style.paddingLeft = n > 0 ? `${n * INDENT_STEP}px` : "";
  if (!p.getAttribute("style")) p.removeAttribute("style");
}

function removeBullet(p: HTMLElement): void {
  p.removeAttribute("data-bullet");
  p.removeAttribute("data-glyph");
}

function caretTo(el: Node): void {
  const sel = document.getSelection();
  if (!sel) return;
  const r = document.createRange();
  r.setStart(el, 0);
  r.collapse(true);
  sel.removeAllRanges();
  sel.addRange(r);
}

function TextWindowImpl(p: TextWindowProps) {
  const { obj } = p;
  const contentRef = useRef<HTMLDivElement>(null);
  const boxRef = useRef<HTMLDivElement>(null);
  const commitTimer = useRef<number | undefined>(undefined);
  const propsRef = useRef(p);
  propsRef.current = p;
  const markup = useMemo(() => blocksToMarkup(obj.blocks), [obj.blocks]);
  const initialEmpty = useMemo(
    () => !plainText(obj.blocks).trim() && !obj.blocks.some((b) => b.kind === "table"),
    [obj.blocks],
  );

  const scheduleCommit = () => {
    window.clearTimeout(commitTimer.current);
    commitTimer.current = window.setTimeout(() => {
      const c = contentRef.current;
      if (c) propsRef.current.onCommit(obj.id, c);
    }, COMMIT_DELAY_MS);
  };

  const markEmpty = () => {
    const c = contentRef.current;
    if (c) boxRef.current?.classList.toggle("empty", contentIsEmpty(c));
  };

  // The content follows the blocks except while it is being edited.
  useLayoutEffect(() => {
    const c = contentRef.current;
    if (!c) return;
    if (document.activeElement && c.contains(document.activeElement)) return;
    if (p.moving) return;
    if (document.querySelector(".math-pop") && c.querySelector(".tn-math")) return;
    if (c.innerHTML !== markup) c.innerHTML = markup;
    markEmpty();
  }, [markup, obj.blocks, p.moving]);

  useEffect(() => {
    const c = contentRef.current;
    if (!c || typeof ResizeObserver === "undefined") return;
    const ro = new ResizeObserver(() => {
      if (boxRef.current) propsRef.current.onHeight?.(obj.id, boxRef.current.offsetHeight);
    });
    ro.observe(c);
    return () => ro.disconnect();
  }, [obj.id]);

  useEffect(() => {
    if (!p.autoFocus) return;
    const c = contentRef.current;
    if (!c) return;
    c.focus({ preventScroll: true });
    const para = c.querySelector("div.p");
    if (para) caretTo(para);
  }, [p.autoFocus]);

  useEffect(() => () => window.clearTimeout(commitTimer.current), []);

  const tableCalls = useRef({ snapshot: p.snapshot, changed: () => {}, grow: (_w: number) => {} });
  tableCalls.current = {
    snapshot: p.snapshot,
    changed: () => {
      markEmpty();
      scheduleCommit();
    },
    grow: (w) => p.onGrowWidth?.(obj.id, w, "table"),
  };
  useTablePointer(contentRef, p.editable, tableCalls);

  // Presses below the text: a single one grows the text down to that line,
  // a double one asks for a new window there.
  const belowTimer = useRef<number | undefined>(undefined);
  const lastBelow = useRef<{ time: number; x: number; y: number } | null>(null);
  useEffect(() => {
    const c = contentRef.current;
    if (!c || !p.editable) return;
    const down = (e: PointerEvent) => {
      if (e.button !== 0 || e.ctrlKey || e.metaKey || e.defaultPrevented) return;
      const el = e.target instanceof Element ? e.target : null;
      if (!el || el.closest("table, .tn-math")) return;
      const scale = c.getBoundingClientRect().width / Math.max(1, c.offsetWidth) || 1;
      if (!isBelowText(c, el, e.clientY, scale)) return;
      e.preventDefault();
      window.clearTimeout(belowTimer.current);
      const prev = lastBelow.current;
      const double =
        e.detail >= 2 ||
        (!!prev && e.timeStamp - prev.time < 500 && Math.hypot(e.clientX - prev.x, e.clientY - prev.y) < 14);
      lastBelow.current = { time: e.timeStamp, x: e.clientX, y: e.clientY };
      if (double) {
        lastBelow.current = null;
        (document.activeElement as HTMLElement | null)?.blur?.();
        propsRef.current.onCreateAt?.({ x: e.clientX, y: e.clientY });
        return;
      }
      c.focus({ preventScroll: true });
      const y = e.clientY;
      belowTimer.current = window.setTimeout(() => {
        if (!c.isConnected) return;
        if (fillDownTo(c, y) > 0) {
          propsRef.current.snapshot(`text:${obj.id}`, 1200);
          markEmpty();
          scheduleCommit();
        }
      }, 350);
    };
    c.addEventListener("pointerdown", down);
    return () => {
      c.removeEventListener("pointerdown", down);
      window.clearTimeout(belowTimer.current);
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the listener reads the latest props through propsRef
  }, [p.editable, obj.id]);

  const onInput = () => {
    const c = contentRef.current;
    if (!c) return;
    for (const t of Array.from(c.querySelectorAll("table")))
      if (t.querySelectorAll("td.tnt-sel").length > 1) clearMarks(t);
    p.snapshot(`text:${obj.id}`, TYPING_COALESCE_MS);
    markEmpty();
    if (obj.fit_width) {
      const scale = c.getBoundingClientRect().width / Math.max(1, c.offsetWidth) || 1;
      let widest = 0;
      const paras = Array.from(c.children).filter((e) => e.classList.contains("p"));
      for (const el of paras.length ? paras : [c]) {
        const r = document.createRange();
        r.selectNodeContents(el);
        widest = Math.max(widest, r.getBoundingClientRect().width / scale);
      }
      p.onGrowWidth?.(obj.id, widest + 32, "type");
    }
    scheduleCommit();
  };

  const onBlur = (e: React.FocusEvent<HTMLDivElement>) => {
    const to = e.relatedTarget instanceof Element ? e.relatedTarget : null;
    const c = contentRef.current;
    if (!c || (to && c.contains(to))) return;
    if (to?.closest(".math-pop") || (document.querySelector(".math-pop") && c.querySelector(".tn-math"))) return;
    window.clearTimeout(commitTimer.current);
    c.style.cursor = "";
    p.onCommit(obj.id, c);
    markEmpty();
  };

  const onKeyDown = (e: React.KeyboardEvent<HTMLDivElement>) => {
    const c = contentRef.current;
    if (!c) return;
    const sel = document.getSelection();
    const anchor = sel?.anchorNode ?? null;
    const anchorEl = anchor instanceof Element ? anchor : (anchor?.parentElement ?? null);
    if ((e.ctrlKey || e.metaKey) && e.key.toLowerCase() === "u") {
      requestAnimationFrame(scheduleCommit);
      return;
    }
    const marked = Array.from(c.querySelectorAll<HTMLElement>("td.tnt-sel"));
    if ((e.key === "Delete" || e.key === "Backspace") && marked.length > 1) {
      e.preventDefault();
      p.snapshot("table-clear");
      for (const td of marked) td.innerHTML = EMPTY_PARAGRAPH;
      scheduleCommit();
      return;
    }
    const cell = anchorEl?.closest("td");
    if (cell && c.contains(cell)) {
      const table = cell.closest("table") as HTMLElement;
      const step = ARROW_STEPS[e.key];
      if (step && (e.altKey || marked.length > 1)) {
        e.preventDefault();
        clearMarks(table);
        const pos = cellPosition(cell);
        const target = pos ? cellAt(table, pos.row + step[0], pos.col + step[1]) : null;
        if (target) {
          target.focus({ preventScroll: true });
          caretTo(target.querySelector("div.p") ?? target);
        }
      } else if (e.key === "Tab") {
        e.preventDefault();
        clearMarks(table);
        const cells = Array.from(table.querySelectorAll("td"));
        const at = cells.indexOf(cell);
        let target: Element | null = cells[at + (e.shiftKey ? -1 : 1)] ?? null;
        if (!target && !e.shiftKey) {
          p.snapshot("table-row");
          const pos = cellPosition(cell);
          const row = pos ? insertRow(table, pos.row + 1) : null;
          target = row?.querySelector("td") ?? null;
        }
        if (target) {
          // Cells are their own editing hosts inside the non-editable table.
          (target as HTMLElement).focus({ preventScroll: true });
          caretTo(target.querySelector("div.p") ?? target);
        }
        scheduleCommit();
      } else if (e.key === "Enter" && (e.ctrlKey || e.metaKey)) {
        e.preventDefault();
        clearMarks(table);
        const pos = cellPosition(cell);
        if (!pos) return;
        p.snapshot("table-row");
        insertRow(table, pos.row + 1);
        const target = cellAt(table, pos.row + 1, pos.col);
        if (target) {
          target.focus({ preventScroll: true });
          caretTo(target.querySelector("div.p") ?? target);
        }
        scheduleCommit();
      }
      return;
    }
    const para = paragraphOf(anchor, c);
    if (e.key === "Tab") {
      e.preventDefault();
      if (para?.hasAttribute("data-bullet")) {
        p.snapshot("indent", INDENT_COALESCE_MS);
        setIndent(para, Number(para.getAttribute("data-indent") ?? 0) + (e.shiftKey ? -1 : 1));
      } else {
        document.execCommand("insertText", false, "\u2003");
      }
      scheduleCommit();
      return;
    }
    if (!para?.hasAttribute("data-bullet")) return;
    if (e.key === "Enter" && !e.shiftKey && !(para.textContent ?? "").replace(/\u200b/g, "").trim()) {
      e.preventDefault();
      removeBullet(para);
      setIndent(para, 0);
      scheduleCommit();
    } else if (e.key === "Backspace" && sel?.isCollapsed && sel.anchorOffset === 0) {
      const before = document.createRange();
      before.setStart(para, 0);
      before.setEnd(sel.anchorNode!, sel.anchorOffset);
      if (before.toString() === "") {
        e.preventDefault();
        removeBullet(para);
        scheduleCommit();
      }
    }
  };

  const cls = [
    "text-window",
    p.selected ? "selected" : "",
    p.canvasHighlight ? "canvas-highlight" : "",
    p.showResize ? "resizable" : "",
    p.moving ? "moving" : "",
    initialEmpty ? "empty" : "",
    obj.fit_width ? "fit-width" : "",
  ]
    .filter(Boolean)
    .join(" ");
  return (
    <div
      ref={boxRef}
      className={cls}
      data-oid={obj.id}
      style={{
        position: "absolute",
        left: obj.x,
        top: obj.y,
        width: obj.width,
        minHeight: obj.min_height ?? undefined,
        zIndex: 2 + obj.z,
        boxShadow: p.highlight ? "0 0 0 2px var(--warn)" : undefined,
      }}
      onPointerDown={(e) => p.onPress?.(e, obj.id)}
    >
      <div className="drag-bar" />
      {p.showResize && (
        <>
          <div className="edge w" data-handle="w" />
          <div className="edge e" data-handle="e" />
          <div className="edge s" data-handle="s" />
          <div className="handle se" data-handle="se" />
        </>
      )}
      <div
        ref={contentRef}
        className="content"
        contentEditable={p.editable}
        suppressContentEditableWarning
        spellCheck={false}
        onInput={onInput}
        onBlur={onBlur}
        onKeyDown={onKeyDown}
        onFocus={() => {
          if (!p.editable) contentRef.current?.blur();
          else p.onEditStart?.(obj.id);
        }}
      />
    </div>
  );
}

function same(a: TextWindowProps, b: TextWindowProps): boolean {
  return (
    a.obj === b.obj &&
    a.selected === b.selected &&
    a.canvasHighlight === b.canvasHighlight &&
    a.editable === b.editable &&
    a.showResize === b.showResize &&
    a.moving === b.moving &&
    a.highlight === b.highlight &&
    a.autoFocus === b.autoFocus
  );
}

export const TextWindow = memo(TextWindowImpl, same);
