// The shell's header: Home, the notebook switcher, the ribbon, the PDF
// Preview tab and the buttons of other areas (Study, Moodle, Settings).

import { useEffect, useRef, useState, type ReactNode } from "react";
import type { HomeTile } from "../app/api";
import { strings } from "../app/strings";
import { nameColour } from "../common/nameColour";
import { openStudyMenuAt } from "../app/windowEvents";

export interface NotebookHeaderProps {
  name: string;
  hasNote: boolean;
  previewOpen: boolean;
  homeTiles: readonly HomeTile[];
  onHome(): void;
  onSwitch(path: string, kind: "note" | "notebook"): void;
  onTogglePreview(): void;
  toolRowCollapsed: boolean;
  onToggleToolRow(): void;
  onOpenSettings(): void;
  onCalc(): void;
  showMoodle: boolean;
  /** The Moodle button is there for the welcome tour's step alone. */
  moodleTourOnly?: boolean;
  onMoodle?(): void;
  /** The ribbon (tabs and rows). */
  ribbon: ReactNode;
  /** The corner of the quick-ask field: today the activity indicator that sits in its tool row. */
  quickAsk?: ReactNode;
}

/** Home tiles with groups replaced by their items. */
export function flatTiles(tiles: readonly HomeTile[]): HomeTile[] {
  return tiles.flatMap((t) => (t.group_items ? flatTiles(t.group_items) : [t]));
}

function Switcher({
  tiles,
  onPick,
  onClose,
}: {
  tiles: readonly HomeTile[];
  onPick(tile: HomeTile): void;
  onClose(): void;
}) {
  const [filter, setFilter] = useState("");
  const box = useRef<HTMLDivElement>(null);
  const close = useRef(onClose);
  close.current = onClose;
  useEffect(() => {
    const down = (e: PointerEvent) => {
      if (box.current && e.target instanceof Node && !box.current.contains(e.target)) close.current();
    };
    window.addEventListener("pointerdown", down, true);
    return () => window.removeEventListener("pointerdown", down, true);
  }, []);
  const needle = filter.trim().toLowerCase();
  const rows = flatTiles(tiles).filter((t) => t.name.toLowerCase().includes(needle));
  return (
    <div className="popover nb-switcher" ref={box}>
      <input
        autoFocus
        placeholder="Switch to…"
        value={filter}
        onChange={(e) => setFilter(e.target.value)}
        onKeyDown={(e) => {
          if (e.key === "Escape") close.current();
          else if (e.key === "Enter" && rows[0]) onPick(rows[0]);
        }}
      />
      {rows.length === 0 ? <p className="muted">No matches</p> : null}
      {rows.map((t) => (
        <button key={t.path} type="button" className="nb-switch-row" onClick={() => onPick(t)}>
          {t.cover_png_base64 ? (
            <img className="nb-switch-cover" alt="" src={`data:image/png;base64,${t.cover_png_base64}`} />
          ) : (
            <span className="nb-switch-cover" style={{ background: nameColour(t.name) }}>
              {t.kind === "note" ? "✎" : "▤"}
            </span>
          )}
          <span>{t.name || "Untitled"}</span>
        </button>
      ))}
    </div>
  );
}

export function NotebookHeader(p: NotebookHeaderProps) {
  const [switcher, setSwitcher] = useState(false);
  return (
    <header className="nb-header">
      <div className="nb-head-row">
        <button type="button" className="nb-home" data-tour="nb-home" onClick={p.onHome}>
          Home
        </button>
        <span className="nb-name-wrap">
          <button type="button" className="nb-name" onClick={() => setSwitcher((s) => !s)}>
            {p.name}
          </button>
          {switcher ? (
            <Switcher
              tiles={p.homeTiles}
              onClose={() => setSwitcher(false)}
              onPick={(t) => {
                setSwitcher(false);
                p.onSwitch(t.path, t.kind === "note" ? "note" : "notebook");
              }}
            />
          ) : null}
        </span>
        <button
          type="button"
          className="nb-toolrow"
          title={p.toolRowCollapsed ? strings.showToolRow : strings.hideToolRow}
          aria-label={p.toolRowCollapsed ? strings.showToolRow : strings.hideToolRow}
          onClick={p.onToggleToolRow}
        >
          {p.toolRowCollapsed ? "▾" : "▴"}
        </button>
        <button
          type="button"
          className={p.previewOpen ? "nb-pdf-tab on" : "nb-pdf-tab"}
          data-tour="nb-pdf"
          disabled={!p.hasNote}
          title={p.hasNote ? undefined : strings.openNoteFirst}
          onClick={p.onTogglePreview}
        >
          PDF Preview
        </button>
        <span className="nb-spacer" />
        {p.quickAsk}
        <button
          type="button"
          className="icon-btn nb-calc"
          title="Calculator"
          aria-label="Calculator"
          onClick={p.onCalc}
        >
          ∑
        </button>
        <button
          type="button"
          className="nb-study"
          data-tour="nb-ask"
          data-study-button=""
          title="Ask, Quiz me, study sheets, quiz results and the AI to use (Ctrl+J)"
          onClick={(e) => openStudyMenuAt(e.currentTarget)}
        >
          ✦ Study
        </button>
        {p.showMoodle ? (
          <button
            type="button"
            className="nb-moodle"
            data-tour="nb-moodle"
            data-tour-only={p.moodleTourOnly ? "" : undefined}
            title="Orvel Moodle for this course"
            onClick={p.onMoodle}
          >
            Moodle
          </button>
        ) : null}
        <button type="button" className="nb-settings" onClick={p.onOpenSettings}>
          Settings
        </button>
      </div>
      <div className="nb-ribbon">{p.ribbon}</div>
    </header>
  );
}
