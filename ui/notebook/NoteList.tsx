// The note list at the left of a notebook: sort, filter, rows with their
// separators, renaming in place, menus and the export selection. The shell
// owns notes, separators and what happens on open, rename and delete; this
// component keeps only what is being typed or dragged.

import { useEffect, useMemo, useRef, useState, type KeyboardEvent, type PointerEvent } from "react";
import type { NoteSummary, Separators } from "../app/api";
import { ContextMenu, type MenuEntry } from "../app/dialogs/ContextMenu";
import { relativeDate } from "../common/relativeDate";
import { SelectionBar, useDragSelection } from "../export/SelectionBar";
import { useDayClock } from "../common/useDayClock";
import {
  filterNotes,
  listRows,
  longDateTime,
  moveSeparator,
  newSeparatorId,
  normaliseSeparators,
  notesAboveFirstSeparator,
  shortDate,
  shownTitle,
  sortKeyOf,
  storedList,
  withList,
  type Row,
  type SeparatorEntry,
  type SortKey,
} from "./noteList";

export interface NoteListProps {
  notes: readonly NoteSummary[];
  separators: Separators;
  sort: string;
  openPath: string | null;
  width: number;
  /** A note path whose row starts renaming (F2), with a counter so a repeat restarts it. */
  renameRequest: { path: string; n: number } | null;
  /** Starts the export selection (the File row's "Export multiple"), counted like renameRequest. */
  selectRequest: number;
  onSort(sort: SortKey): void;
  onOpen(path: string): void;
  onNew(): void;
  onRename(path: string, title: string): void;
  onDelete(note: NoteSummary): void;
  onExport(paths: string[]): void;
  onSeparators(next: Separators): void;
  onCollapse(): void;
  onShowList(): void;
  onWidth(width: number, done: boolean): void;
  resizable: boolean;
  autohidePicker?: React.ReactNode;
  onPointerEnter?(): void;
  onPointerLeave?(): void;
}

const SORT_LABELS: [SortKey, string][] = [
  ["name", "Name ↑"],
  ["name_desc", "Name ↓"],
  ["created", "Created ↑"],
  ["created_desc", "Created ↓"],
];

export function NoteList(p: NoteListProps) {
  useDayClock();
  const sort = sortKeyOf(p.sort);
  const [filter, setFilter] = useState("");
  const [renaming, setRenaming] = useState<{ path: string; text: string } | null>(null);
  const [titling, setTitling] = useState<{ id: string; text: string } | null>(null);
  const [menu, setMenu] = useState<{ x: number; y: number; items: MenuEntry[] } | null>(null);
  const [drag, setDrag] = useState<{ from: number; target: number } | null>(null);
  const [ticked, setTicked] = useState<Set<string> | null>(null);
  const listRef = useRef<HTMLDivElement>(null);
  const filterRef = useRef<HTMLInputElement>(null);

  const seps = useMemo(() => normaliseSeparators(storedList(p.separators, sort)), [p.separators, sort]);
  const filtering = filter.trim() !== "";
  const shownNotes = useMemo(() => filterNotes(p.notes, filter), [p.notes, filter]);
  const rows: Row[] = useMemo(
    () => (filtering ? shownNotes.map((note) => ({ kind: "note" as const, note })) : listRows(p.notes, seps)),
    [filtering, shownNotes, p.notes, seps],
  );
  const noteRows = rows.filter((r): r is Extract<Row, { kind: "note" }> => r.kind === "note").map((r) => r.note);

  useEffect(() => {
    if (p.renameRequest) {
      const note = p.notes.find((n) => n.path === p.renameRequest?.path);
      if (note) setRenaming({ path: note.path, text: note.display_title });
    }
    // eslint-disable-next-line react-hooks/exhaustive-deps -- only a new request starts renaming
  }, [p.renameRequest]);

  useEffect(() => {
    if (p.selectRequest > 0) startSelection();
    // eslint-disable-next-line react-hooks/exhaustive-deps -- only a new request starts selecting
  }, [p.selectRequest]);

  useEffect(() => {
    if (!p.openPath) return;
    const rows = listRef.current?.querySelectorAll<HTMLElement>("[data-path]") ?? [];
    const row = [...rows].find((r) => r.dataset.path === p.openPath);
    row?.scrollIntoView?.({ block: "nearest" });
  }, [p.openPath]);

  const writeSeps = (list: SeparatorEntry[]) => p.onSeparators(withList(p.separators, sort, list));

  function startSelection() {
    const chosen = filtering || !rows.some((r) => r.kind === "sep") ? noteRows : notesAboveFirstSeparator(rows);
    setTicked(new Set(chosen.map((n) => n.path)));
    p.onShowList();
  }

  const commitRename = () => {
    if (!renaming) return;
    const note = p.notes.find((n) => n.path === renaming.path);
    setRenaming(null);
    if (note && renaming.text.trim() !== note.display_title.trim()) p.onRename(note.path, renaming.text);
  };

  const step = (dir: 1 | -1) => {
    if (noteRows.length === 0) return;
    const i = noteRows.findIndex((n) => n.path === p.openPath);
    const next = i < 0 ? (dir === 1 ? noteRows[0] : noteRows[noteRows.length - 1]) : noteRows[i + dir];
    if (next) p.onOpen(next.path);
  };

  const onFilterKey = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key === "ArrowDown" || e.key === "ArrowUp") {
      e.preventDefault();
      step(e.key === "ArrowDown" ? 1 : -1);
    } else if (e.key === "Enter") {
      e.preventDefault();
      const first = noteRows[0];
      if (first && first.path !== p.openPath) p.onOpen(first.path);
      listRef.current?.focus();
    } else if (e.key === "Escape") {
      e.stopPropagation();
      if (filter) setFilter("");
      else e.currentTarget.blur();
    }
  };

  const onListKey = (e: KeyboardEvent<HTMLDivElement>) => {
    if (e.target !== e.currentTarget) return;
    if (e.key === "ArrowDown" || e.key === "ArrowUp") {
      e.preventDefault();
      step(e.key === "ArrowDown" ? 1 : -1);
    }
  };

  const noteMenu = (e: React.MouseEvent, note: NoteSummary) => {
    e.preventDefault();
    e.stopPropagation();
    setMenu({
      x: e.clientX,
      y: e.clientY,
      items: [
        { label: "Open", onClick: () => p.onOpen(note.path) },
        { label: "Rename", hint: "F2", onClick: () => setRenaming({ path: note.path, text: note.display_title }) },
        { label: "Export…", onClick: () => p.onExport([note.path]) },
        "sep",
        {
          label: "Add separator below",
          onClick: () => writeSeps([...seps, { after: note.title, id: newSeparatorId(), title: "" }]),
        },
        "sep",
        { label: "Delete", danger: true, onClick: () => p.onDelete(note) },
      ],
    });
  };

  const sepMenu = (e: React.MouseEvent, sep: SeparatorEntry) => {
    e.preventDefault();
    e.stopPropagation();
    setMenu({
      x: e.clientX,
      y: e.clientY,
      items: [
        {
          label: sep.title ? "Change title" : "Give title",
          onClick: () => setTitling({ id: sep.id, text: sep.title }),
        },
        {
          label: "Remove title",
          disabled: !sep.title,
          onClick: () => writeSeps(seps.map((s) => (s.id === sep.id ? { ...s, title: "" } : s))),
        },
        "sep",
        { label: "Remove separator", onClick: () => writeSeps(seps.filter((s) => s.id !== sep.id)) },
      ],
    });
  };

  const emptyMenu = (e: React.MouseEvent) => {
    const target = e.target as HTMLElement;
    if (target.closest(".nl-row, .nl-head, button, input, select")) return;
    e.preventDefault();
    const lastShown = noteRows[noteRows.length - 1];
    setMenu({
      x: e.clientX,
      y: e.clientY,
      items: [
        { label: "Create new note", onClick: p.onNew },
        {
          label: "Add separator",
          onClick: () => writeSeps([...seps, { after: lastShown?.title ?? "", id: newSeparatorId(), title: "" }]),
        },
        { label: "Select notes for export", onClick: startSelection },
      ],
    });
  };

  const sepPointerDown = (e: PointerEvent<HTMLDivElement>, index: number) => {
    if (e.button !== 0 || (e.target as HTMLElement).closest("input")) return;
    e.currentTarget.setPointerCapture?.(e.pointerId);
    setDrag({ from: index, target: index });
  };
  const sepPointerMove = (e: PointerEvent<HTMLDivElement>) => {
    if (!drag) return;
    const el = document.elementFromPoint(e.clientX, e.clientY)?.closest<HTMLElement>("[data-row]");
    if (el) setDrag({ ...drag, target: Number(el.dataset.row) });
  };
  const sepPointerUp = () => {
    if (!drag) return;
    const { from, target } = drag;
    setDrag(null);
    if (target !== from) writeSeps(moveSeparator(rows, from, target));
  };

  const tickOrder = noteRows.map((n) => n.path);
  const tickDrag = useDragSelection(tickOrder, ticked ?? new Set<string>(), setTicked);

  return (
    <aside
      className="note-list"
      style={{ width: p.width }}
      data-tour="nb-sidebar"
      onContextMenu={emptyMenu}
      onPointerEnter={p.onPointerEnter}
      onPointerLeave={p.onPointerLeave}
    >
      <div className="nl-head">
        <select
          className="nl-sort"
          title="Sort notes"
          value={sort}
          onChange={(e) => p.onSort(sortKeyOf(e.target.value))}
        >
          {SORT_LABELS.map(([key, label]) => (
            <option key={key} value={key}>
              {label}
            </option>
          ))}
        </select>
        {p.autohidePicker}
        <button type="button" className="nl-collapse" title="Collapse" onClick={p.onCollapse}>
          ‹
        </button>
      </div>
      <button type="button" className="nl-new" title="New note (Ctrl+N)" onClick={p.onNew}>
        + New note
      </button>
      {p.notes.length > 1 ? (
        <div className="nl-filter">
          <input
            ref={filterRef}
            type="text"
            placeholder="Filter notes"
            title="↑ ↓ open the previous / next note · Enter opens the first match · Esc clears"
            value={filter}
            onChange={(e) => setFilter(e.target.value)}
            onKeyDown={onFilterKey}
          />
          {filter ? (
            <button
              type="button"
              className="nl-clear"
              title="Clear filter"
              aria-label="Clear filter"
              onClick={() => setFilter("")}
            >
              ×
            </button>
          ) : null}
        </div>
      ) : null}
      <div className="nl-rows" ref={listRef} tabIndex={0} role="listbox" onKeyDown={onListKey}>
        {p.notes.length === 0 ? <p className="nl-message">No notes yet.</p> : null}
        {p.notes.length > 0 && filtering && noteRows.length === 0 ? (
          <p className="nl-message">{"No notes match “" + filter + "”."}</p>
        ) : null}
        {rows.map((row, index) => {
          const dropLine =
            drag && drag.target === index && drag.target !== drag.from ? <div className="nl-drop" /> : null;
          if (row.kind === "sep") {
            const sep = row.sep;
            return (
              <div key={"s" + sep.id + index} data-row={index}>
                {dropLine}
                <div
                  className={sep.title ? "nl-sep titled" : "nl-sep"}
                  data-sep={sep.id}
                  title="Drag to move · right-click for a title"
                  onContextMenu={(e) => sepMenu(e, sep)}
                  onPointerDown={(e) => sepPointerDown(e, index)}
                  onPointerMove={sepPointerMove}
                  onPointerUp={sepPointerUp}
                  onPointerCancel={() => setDrag(null)}
                >
                  {titling?.id === sep.id ? (
                    <input
                      autoFocus
                      aria-label="Separator title"
                      value={titling.text}
                      onChange={(e) => {
                        const text = e.target.value.toUpperCase();
                        setTitling({ id: sep.id, text });
                        writeSeps(seps.map((s) => (s.id === sep.id ? { ...s, title: text } : s)));
                      }}
                      onBlur={() => setTitling(null)}
                      onKeyDown={(e) => {
                        if (e.key === "Enter" || e.key === "Escape") setTitling(null);
                      }}
                    />
                  ) : sep.title ? (
                    <span>{sep.title}</span>
                  ) : null}
                </div>
              </div>
            );
          }
          const note = row.note;
          const open = note.path === p.openPath;
          const rel = relativeDate(note.created);
          return (
            <div key={note.path} data-row={index}>
              {dropLine}
              <div
                className={["nl-row", open ? "open" : "", note.empty_named ? "unnamed" : ""].filter(Boolean).join(" ")}
                data-path={note.path}
                role="option"
                aria-selected={open}
                onClick={() => {
                  if (renaming?.path !== note.path) p.onOpen(note.path);
                }}
                onDoubleClick={() => setRenaming({ path: note.path, text: note.display_title })}
                onContextMenu={(e) => noteMenu(e, note)}
              >
                {ticked ? (
                  <input
                    type="checkbox"
                    className="nl-tick"
                    checked={ticked.has(note.path)}
                    readOnly
                    onClick={(e) => e.stopPropagation()}
                    onPointerDown={(e) => {
                      e.preventDefault();
                      tickDrag.onPointerDown(note.path);
                    }}
                    onPointerEnter={() => tickDrag.onPointerEnter(note.path)}
                    onPointerUp={() => tickDrag.onPointerUp(note.path)}
                  />
                ) : null}
                {renaming?.path === note.path ? (
                  <input
                    className="nl-rename"
                    autoFocus
                    value={renaming.text}
                    onClick={(e) => e.stopPropagation()}
                    onChange={(e) => setRenaming({ path: note.path, text: e.target.value })}
                    onBlur={commitRename}
                    onKeyDown={(e) => {
                      e.stopPropagation();
                      if (e.key === "Enter") commitRename();
                      else if (e.key === "Escape") setRenaming(null);
                    }}
                  />
                ) : (
                  <span className="nl-title">{shownTitle(note)}</span>
                )}
                <span className="nl-date" title={(rel ? rel + "\n" : "") + "Created " + longDateTime(note.created)}>
                  {shortDate(note.created)}
                </span>
              </div>
            </div>
          );
        })}
        {drag && drag.target >= rows.length ? <div className="nl-drop" /> : null}
      </div>
      {ticked ? (
        <SelectionBar
          ticked={ticked.size}
          total={p.notes.length}
          onAll={() => setTicked(new Set(tickOrder))}
          onNone={() => setTicked(new Set())}
          onCancel={() => setTicked(null)}
          onExport={() => {
            const paths = p.notes.filter((n) => ticked.has(n.path)).map((n) => n.path);
            setTicked(null);
            p.onExport(paths);
          }}
        />
      ) : null}
      {p.resizable ? (
        <div
          className="nl-resize"
          onPointerDown={(e) => {
            e.currentTarget.setPointerCapture?.(e.pointerId);
            const move = (ev: globalThis.PointerEvent) => p.onWidth(Math.max(140, Math.min(480, ev.clientX)), false);
            const up = (ev: globalThis.PointerEvent) => {
              window.removeEventListener("pointermove", move);
              window.removeEventListener("pointerup", up);
              p.onWidth(Math.max(140, Math.min(480, ev.clientX)), true);
            };
            window.addEventListener("pointermove", move);
            window.addEventListener("pointerup", up);
          }}
        />
      ) : null}
      {menu ? <ContextMenu x={menu.x} y={menu.y} items={menu.items} onClose={() => setMenu(null)} /> : null}
    </aside>
  );
}
