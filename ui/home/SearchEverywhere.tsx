// "Search everywhere": one field over every note on Home. The query is sent
// 220 ms after the last keystroke; only the answer to the latest query is
// shown, and a failed search shows its error in place of the hits.

import { useEffect, useRef, useState } from "react";
import { api, type SearchHit } from "../app/api";
import { Modal } from "../app/dialogs/Modal";
import type { SearchEverywhereProps } from "../app/screens";
import { homeText } from "./homeText";

export const SEARCH_DEBOUNCE_MS = 220;

interface Answer {
  query: string;
  hits: SearchHit[];
  error: string | null;
}

export function SearchEverywhere({ onOpen, onClose }: SearchEverywhereProps) {
  const [query, setQuery] = useState("");
  const [answer, setAnswer] = useState<Answer>({ query: "", hits: [], error: null });
  const [loading, setLoading] = useState(false);
  const latest = useRef(0);
  const field = useRef<HTMLInputElement>(null);

  useEffect(() => {
    field.current?.focus();
  }, []);

  useEffect(() => {
    const asked = ++latest.current;
    const timer = setTimeout(() => {
      if (!query.trim()) {
        setAnswer({ query, hits: [], error: null });
        setLoading(false);
        return;
      }
      setLoading(true);
      api.searchGlobal(query).then(
        (hits) => {
          if (asked !== latest.current) return;
          setAnswer({ query, hits: Array.isArray(hits) ? hits : [], error: null });
          setLoading(false);
        },
        (error: unknown) => {
          if (asked !== latest.current) return;
          console.error("search everywhere:", error);
          setAnswer({ query, hits: [], error: String(error) });
          setLoading(false);
        },
      );
    }, SEARCH_DEBOUNCE_MS);
    return () => clearTimeout(timer);
  }, [query]);

  const open = (hit: SearchHit) => onOpen(hit, query);
  const blank = !query.trim();

  return (
    <Modal title={homeText.searchTitle} onClose={onClose} wide className="home-search-dialog">
      <input
        ref={field}
        type="text"
        className="home-search-field"
        placeholder={homeText.searchPlaceholder}
        value={query}
        autoFocus
        onChange={(e) => setQuery(e.target.value)}
        onKeyDown={(e) => {
          if (e.key === "Enter" && answer.hits.length > 0) {
            e.preventDefault();
            open(answer.hits[0]);
          }
        }}
      />
      {loading ? <p className="muted home-search-state">{homeText.searching}</p> : null}
      <div className="home-search-results" role="list">
        {answer.error !== null && !blank ? (
          <p className="home-search-error" role="alert">
            {answer.error}
          </p>
        ) : null}
        {!blank
          ? answer.hits.map((hit, i) => (
              <button
                key={hit.note_path + ":" + (hit.pdf_key ?? "") + ":" + i}
                type="button"
                role="listitem"
                className="home-search-hit"
                onClick={() => open(hit)}
              >
                <span className="home-search-head">
                  <strong>{hit.note_title || homeText.untitled}</strong>
                  {" — " + hit.notebook_name}
                </span>
                <span className="home-search-snippet muted">{hit.snippet}</span>
              </button>
            ))
          : null}
        {!blank && !loading && answer.error === null && answer.hits.length === 0 && answer.query === query ? (
          <p className="muted">{homeText.noMatches}</p>
        ) : null}
      </div>
    </Modal>
  );
}
