// "Add a GIF": search as you type (220 ms after the last change), pick a
// result or paste a link. Picking hands the result back; the caller adds it.

import { useEffect, useRef, useState } from "react";
import type { GifResult } from "../../app/api";
import { GifSearch, linkPick, type GifSearchState } from "./gifSearch";

export interface GifPickerProps {
  search(query: string): Promise<GifResult[]>;
  onPick(gif: GifResult): void;
  onClose(): void;
}

export function GifPicker({ search, onPick, onClose }: GifPickerProps) {
  const [text, setText] = useState("");
  const [link, setLink] = useState("");
  const [state, setState] = useState<GifSearchState>({ results: [], loading: false, message: null });
  const searcher = useRef<GifSearch | null>(null);
  const searchRef = useRef(search);
  searchRef.current = search;

  useEffect(() => {
    const s = new GifSearch((q) => searchRef.current(q), setState);
    searcher.current = s;
    s.change("");
    return () => s.dispose();
  }, []);

  const pick = (gif: GifResult) => {
    onClose();
    onPick(gif);
  };

  return (
    <div className="gif-layer">
      <button type="button" className="gif-backdrop" aria-label="Close GIFs" title="Close GIFs" onClick={onClose} />
      <div
        className="gif-picker"
        role="dialog"
        aria-label="Add a GIF"
        onKeyDown={(e) => {
          if (e.key === "Escape") {
            e.stopPropagation();
            onClose();
          }
        }}
      >
        <div className="gif-head">
          <input
            autoFocus
            className="gif-search"
            placeholder="Search GIFs"
            aria-label="Search GIFs"
            value={text}
            onChange={(e) => {
              setText(e.target.value);
              searcher.current?.change(e.target.value);
            }}
          />
          <button type="button" className="gif-close" title="Close" aria-label="Close" onClick={onClose}>
            ×
          </button>
        </div>
        <div className="gif-grid">
          {state.results.map((g) => (
            <button
              key={g.id + g.url}
              type="button"
              className="gif-cell"
              title="Add this GIF"
              aria-label="Add this GIF"
              onClick={() => pick(g)}
            >
              <img src={g.preview || g.url} alt="" loading="lazy" />
            </button>
          ))}
          {state.results.length === 0 && state.loading && <div className="gif-note">Looking…</div>}
          {state.results.length === 0 && !state.loading && state.message && (
            <div className="gif-note">{state.message}</div>
          )}
        </div>
        <form
          className="gif-link"
          onSubmit={(e) => {
            e.preventDefault();
            if (link.trim()) pick(linkPick(link));
          }}
        >
          <input
            placeholder="Or paste a GIF link"
            aria-label="Or paste a GIF link"
            value={link}
            onChange={(e) => setLink(e.target.value)}
          />
          <button type="submit" disabled={link.trim() === ""}>
            Add
          </button>
        </form>
      </div>
    </div>
  );
}
