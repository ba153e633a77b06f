// The "Continue" card: the most recently changed notes, the newest as the
// main button.

import { relativeDate } from "../common/relativeDate";
import { homeText } from "./homeText";
import type { ContinueEntry } from "./homeLayout";

export interface ContinueCardProps {
  entries: readonly ContinueEntry[];
  strip: boolean;
  now: Date;
  onOpen: (entry: ContinueEntry) => void;
}

export function ContinueCard({ entries, strip, now, onOpen }: ContinueCardProps) {
  if (entries.length === 0) return null;
  const [first, ...rest] = entries;
  const where = (entry: ContinueEntry) => entry.notebookName ?? homeText.noteWithoutNotebook;
  return (
    <section className={strip ? "home-continue strip" : "home-continue"} aria-label={homeText.continueLabel}>
      <div className="home-continue-label">{homeText.continueLabel}</div>
      <button type="button" className="home-continue-main" onClick={() => onOpen(first)}>
        <strong>{first.title || homeText.untitled}</strong>
        <span className="muted">
          {where(first)} · {relativeDate(first.modified, now)}
        </span>
      </button>
      {rest.map((entry) => (
        <button key={entry.path} type="button" className="home-continue-small" onClick={() => onOpen(entry)}>
          {(entry.title || homeText.untitled) + " · " + where(entry)}
        </button>
      ))}
    </section>
  );
}
