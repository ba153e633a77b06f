// Pointer work on tables inside a text window: column grips resize, a drag
// across cells marks a rectangle of them, and the table menu's items.

import { useEffect, type RefObject } from "react";
import type { MenuItem } from "../contextMenu";
import {
  cellPosition,
  clearMarks,
  deleteColumn,
  deleteRow,
  deleteTable,
  insertColumn,
  insertRow,
  markRect,
  setColumnWidth,
  tableWidth,
  toggleBorders,
} from "./tables";

/** Pixels either side of a cell's right edge that count as its column's grip. */
export const GRIP_PX = 5;

/** The column whose right-edge grip lies under client x in a cell; null elsewhere. */
export function gripColumn(cell: Element, clientX: number): number | null {
  const pos = cellPosition(cell);
  if (!pos) return null;
  const r = cell.getBoundingClientRect();
  if (Math.abs(clientX - r.right) <= GRIP_PX) return pos.col;
  if (pos.col > 0 && Math.abs(clientX - r.left) <= GRIP_PX) return pos.col - 1;
  return null;
}

function colWidth(table: HTMLElement, col: number): number {
  const c = table.querySelectorAll("colgroup > col")[col] as HTMLElement | undefined;
  const w = parseFloat(c?.style.width ?? "");
  return Number.isFinite(w) && w > 0 ? w : 120;
}

interface Calls {
  snapshot(label: string, coalesceMs?: number): void;
  changed(): void;
  grow(width: number): void;
}

export function useTablePointer(
  contentRef: RefObject<HTMLDivElement | null>,
  editable: boolean,
  calls: RefObject<Calls>,
) {
  useEffect(() => {
    const c = contentRef.current;
    if (!c || !editable) return;
    const scale = () => c.getBoundingClientRect().width / Math.max(1, c.offsetWidth) || 1;
    const down = (e: PointerEvent) => {
      if (e.button !== 0) return;
      const el = e.target instanceof Element ? e.target : null;
      const cell = el?.closest("td");
      const table = cell?.closest<HTMLElement>("table.tnt");
      for (const t of Array.from(c.querySelectorAll("table.tnt"))) if (t !== table) clearMarks(t);
      if (!cell || !table || !c.contains(table)) return;
      const col = gripColumn(cell, e.clientX);
      if (col !== null) {
        e.preventDefault();
        e.stopPropagation();
        calls.current?.snapshot("table-col-width", 0);
        table.classList.add("tnt-resizing");
        const startX = e.clientX,
          start = colWidth(table, col),
          k = scale();
        const move = (m: PointerEvent) => {
          setColumnWidth(table, col, Math.max(40, start + (m.clientX - startX) / k));
          calls.current?.grow(tableWidth(table) + 24);
        };
        const up = () => {
          table.classList.remove("tnt-resizing");
          window.removeEventListener("pointermove", move, true);
          window.removeEventListener("pointerup", up, true);
          window.removeEventListener("pointercancel", up, true);
          calls.current?.changed();
        };
        window.addEventListener("pointermove", move, true);
        window.addEventListener("pointerup", up, true);
        window.addEventListener("pointercancel", up, true);
        return;
      }
      // A drag from this cell marks the rectangle up to the cell under the pointer.
      clearMarks(table);
      const anchor = cellPosition(cell);
      if (!anchor) return;
      let started = false;
      const move = (m: PointerEvent) => {
        const over = document.elementFromPoint(m.clientX, m.clientY)?.closest("td");
        if (!over || over === cell || over.closest("table") !== table) return;
        const to = cellPosition(over);
        if (!to) return;
        if (!started) {
          started = true;
          document.getSelection()?.removeAllRanges();
        }
        markRect(table, anchor, to);
      };
      const up = () => {
        window.removeEventListener("pointermove", move, true);
        window.removeEventListener("pointerup", up, true);
        window.removeEventListener("pointercancel", up, true);
      };
      window.addEventListener("pointermove", move, true);
      window.addEventListener("pointerup", up, true);
      window.addEventListener("pointercancel", up, true);
    };
    const hover = (e: PointerEvent) => {
      if (c.querySelector(".tnt-resizing")) return;
      const cell = e.target instanceof Element ? e.target.closest("td") : null;
      c.style.cursor = cell && gripColumn(cell, e.clientX) !== null ? "col-resize" : "";
    };
    const leave = () => {
      c.style.cursor = "";
    };
    c.addEventListener("pointerdown", down, true);
    c.addEventListener("pointermove", hover);
    c.addEventListener("pointerleave", leave);
    return () => {
      c.removeEventListener("pointerdown", down, true);
      c.removeEventListener("pointermove", hover);
      c.removeEventListener("pointerleave", leave);
    };
  }, [contentRef, editable, calls]);
}

function caretInto(p: Element | null): void {
  if (!p) return;
  const sel = document.getSelection();
  const r = document.createRange();
  r.setStart(p, 0);
  r.collapse(true);
  sel?.removeAllRanges();
  sel?.addRange(r);
}

/** The table menu of a cell; `changed` commits the window afterwards. */
export function tableMenuItems(cell: Element, calls: Calls): MenuItem[] {
  const first = cell.closest<HTMLElement>("table.tnt");
  const pos = cellPosition(cell);
  const content = first?.closest<HTMLElement>(".content");
  if (!first || !pos || !content) return [];
  // The window may render its content again before an item is chosen (a
  // commit in between), so the table is found again by its place.
  const index = Array.from(content.querySelectorAll("table.tnt")).indexOf(first);
  const tableNow = () => (content.querySelectorAll("table.tnt")[index] as HTMLElement | undefined) ?? null;
  const run = (label: string, fn: (table: HTMLElement) => void) => () => {
    const table = tableNow();
    if (!table) return;
    calls.snapshot(label, 0);
    fn(table);
    calls.changed();
  };
  const grown = (table: HTMLElement) => calls.grow(tableWidth(table) + 24);
  return [
    { label: "Insert row above", onClick: run("table-row", (t) => insertRow(t, pos.row)) },
    { label: "Insert row below", onClick: run("table-row", (t) => insertRow(t, pos.row + 1)) },
    {
      label: "Insert column left",
      onClick: run("table-col", (t) => {
        insertColumn(t, pos.col);
        grown(t);
      }),
    },
    {
      label: "Insert column right",
      onClick: run("table-col", (t) => {
        insertColumn(t, pos.col + 1);
        grown(t);
      }),
    },
    "sep",
    {
      label: "Delete row",
      danger: true,
      onClick: run("table-row", (t) => {
        clearMarks(t);
        caretInto(deleteRow(t, pos.row));
      }),
    },
    {
      label: "Delete column",
      danger: true,
      onClick: run("table-col", (t) => {
        clearMarks(t);
        caretInto(deleteColumn(t, pos.col));
      }),
    },
    {
      label: "Delete table",
      danger: true,
      onClick: run("table", (t) => {
        clearMarks(t);
        caretInto(deleteTable(t));
      }),
    },
    "sep",
    {
      label: first.getAttribute("data-borders") === "false" ? "Show borders" : "Hide borders",
      onClick: run("table-borders", (t) => toggleBorders(t)),
    },
  ];
}
