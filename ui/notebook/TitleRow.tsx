// The open note's title row: the title input sized by a hidden copy of its
// text, the save status, the creation date, the read-only badge and "Add
// today" while the note is still unnamed.

import { useState, type ReactNode, type RefObject } from "react";
import type { NotePayload } from "../app/api";
import { ContextMenu } from "../app/dialogs/ContextMenu";
import { strings } from "../app/strings";
import { relativeDate } from "../common/relativeDate";
import { useDayClock } from "../common/useDayClock";
import { longDateTime, shortDate } from "./noteList";
import type { SaveStatus } from "./saving";

export const TODAY_FORMATS = ["%Y-%m-%d", "%Y-%m-%d (%a)", "%d.%m.%Y", "%m-%d", "%m.%d"];
const SHORT_DAYS = ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"];

/** Today's date in one of the formats above. */
export function formatToday(format: string, now = new Date()): string {
  const two = (n: number) => String(n).padStart(2, "0");
  return format
    .replace("%Y", String(now.getFullYear()))
    .replace("%m", two(now.getMonth() + 1))
    .replace("%d", two(now.getDate()))
    .replace("%a", SHORT_DAYS[now.getDay()]);
}

const STATUS_TEXT: Record<SaveStatus, string> = {
  saving: strings.saveSaving,
  unsaved: strings.saveUnsaved,
  saved: strings.saveSaved,
  "": "",
};

export interface TitleRowProps {
  note: NotePayload;
  text: string;
  inputRef: RefObject<HTMLInputElement | null>;
  onText(text: string): void;
  onCommit(text: string): void;
  status: SaveStatus;
  todayFormat: string | null | undefined;
  onAddToday(format: string, remember: boolean): void;
  onHide(): void;
  autohidePicker?: ReactNode;
  onPointerEnter?(): void;
  onPointerLeave?(): void;
}

export function TitleRow(p: TitleRowProps) {
  useDayClock();
  const [menu, setMenu] = useState<{ x: number; y: number } | null>(null);
  const fallback = TODAY_FORMATS.includes(p.todayFormat ?? "") ? (p.todayFormat as string) : TODAY_FORMATS[0];
  const rel = relativeDate(p.note.created);
  const offerToday = p.note.empty_named && p.text.trim() === "" && !p.note.read_only;
  return (
    <div className="title-row" onPointerEnter={p.onPointerEnter} onPointerLeave={p.onPointerLeave}>
      <span className="title-sizer">
        <span className="title-copy" aria-hidden="true">
          {p.text || "Untitled"}
        </span>
        <input
          ref={p.inputRef}
          className="title-input"
          placeholder="Untitled"
          value={p.text}
          readOnly={p.note.read_only}
          onChange={(e) => p.onText(e.target.value)}
          onBlur={(e) => p.onCommit(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === "Enter") e.currentTarget.blur();
          }}
        />
      </span>
      {p.status ? (
        <span className={"save-status " + p.status} role="status" aria-live="polite">
          {STATUS_TEXT[p.status]}
        </span>
      ) : (
        <span className="save-status" role="status" aria-live="polite" />
      )}
      <span className="title-date" title={"Created " + longDateTime(p.note.created)}>
        {shortDate(p.note.created)}
        {rel ? <span className="title-rel"> · {rel}</span> : null}
      </span>
      {p.note.read_only ? (
        <span className="badge read-only" title="Opened read-only so this version never rewrites it">
          Made by a newer Tessarine · read-only
        </span>
      ) : null}
      {offerToday ? (
        <span className="add-today">
          <button
            type="button"
            title="Puts today's date at the front of the title — only offered while the note is still unnamed"
            onClick={() => p.onAddToday(fallback, false)}
          >
            + Add today
          </button>
          <button
            type="button"
            className="add-today-more"
            aria-label="Choose the date format"
            title="Choose the date format"
            onClick={(e) => setMenu({ x: e.clientX, y: e.clientY })}
          >
            ▾
          </button>
        </span>
      ) : null}
      {p.autohidePicker}
      <button
        type="button"
        className="title-hide"
        title={strings.hideTitle}
        aria-label={strings.hideTitle}
        onClick={p.onHide}
      >
        ⌃
      </button>
      {menu ? (
        <ContextMenu
          x={menu.x}
          y={menu.y}
          header={<div className="menu-head">Choose the date format</div>}
          items={TODAY_FORMATS.map((f) => ({
            label: formatToday(f),
            hint: f === fallback ? "default" : undefined,
            onClick: () => p.onAddToday(f, true),
          }))}
          onClose={() => setMenu(null)}
        />
      ) : null}
    </div>
  );
}
