// The find bar over the canvas: the query, the match count and stepping
// through matches. Matches are recomputed from the page after every render
// that can move them; the current one is revealed through the editor.

import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { clampMatch, countText, findInNote, paintMatches, stepMatch } from "./find";

export interface FindBarProps {
  query: string;
  onQuery(query: string): void;
  /** Escape: closes and keeps the query; the close button also clears it. */
  onClose(clear: boolean): void;
  /** Where the text windows are (the canvas or the preview). */
  root(): Element | null;
  /** Something that changes whenever the note or the view changes. */
  version: unknown;
  reveal(rect: { left: number; top: number; right: number; bottom: number }): void;
  focusToken: number;
}

export function FindBar({ query, onQuery, onClose, root, version, reveal, focusToken }: FindBarProps) {
  const [index, setIndex] = useState(0);
  const [count, setCount] = useState(0);
  const [revealWanted, setRevealWanted] = useState(true);
  const [steps, setSteps] = useState(0);
  const input = useRef<HTMLInputElement>(null);

  useEffect(() => {
    if (focusToken === 0) return;
    const timer = setTimeout(() => {
      input.current?.focus();
      input.current?.select();
    }, 40);
    return () => clearTimeout(timer);
  }, [focusToken]);

  useLayoutEffect(() => {
    const el = root();
    const ranges = el ? findInNote(el, query) : [];
    setCount(ranges.length);
    const current = clampMatch(index, ranges.length);
    paintMatches(ranges, current);
    if (revealWanted && ranges.length > 0) {
      setRevealWanted(false);
      const r = ranges[current].getBoundingClientRect();
      reveal({ left: r.left, top: r.top, right: r.right, bottom: r.bottom });
    }
  }, [query, index, steps, version, revealWanted, root, reveal]);

  useEffect(() => () => paintMatches([], 0), []);

  const go = (step: number) => {
    if (count < 1) return;
    setIndex((i) => stepMatch(i, count, step));
    setSteps((s) => s + 1);
    setRevealWanted(true);
  };

  const text = countText(index, count, query);
  return (
    <div className="find-bar" role="search">
      <input
        ref={input}
        type="text"
        placeholder="Find in note"
        value={query}
        onChange={(e) => {
          onQuery(e.target.value);
          setIndex(0);
          setRevealWanted(true);
        }}
        onKeyDown={(e) => {
          if (e.key === "Enter" || e.key === "F3") {
            e.preventDefault();
            go(e.shiftKey ? -1 : 1);
          } else if (e.key === "Escape") {
            e.preventDefault();
            e.stopPropagation();
            onClose(false);
          }
        }}
      />
      <span className={count === 0 && text ? "find-count none" : "find-count"} aria-live="polite">
        {text}
      </span>
      <button type="button" title="Previous match (Shift+Enter)" aria-label="Previous match" onClick={() => go(-1)}>
        ↑
      </button>
      <button type="button" title="Next match (Enter)" aria-label="Next match" onClick={() => go(1)}>
        ↓
      </button>
      <button type="button" title="Close (Esc)" aria-label="Close" onClick={() => onClose(true)}>
        ×
      </button>
    </div>
  );
}
