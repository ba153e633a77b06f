// The study desk's note list: the notebook's notes, the given notes, or the
// notes a topic search on Home finds, with their typed text loaded four at a
// time. Answers that arrive after the inputs changed are dropped.

import { useCallback, useEffect, useRef, useState } from "react";
import { api } from "../app/api";
import { noteText } from "../ask/studyPrompts";
import { deskMode, eachLimited, notebookEntries, searchEntries, type DeskNote } from "./deskLogic";

export const SEARCH_DELAY_MS = 280;

export function useDeskNotes(args: {
  notebookPath?: string;
  initialPaths: readonly string[];
  topic: string;
  onToast: (text: string) => void;
}) {
  const mode = deskMode(args.notebookPath, args.initialPaths);
  const [notes, setNotes] = useState<DeskNote[]>([]);
  const [loading, setLoading] = useState(mode !== "search");
  const generation = useRef(0);
  const toast = useRef(args.onToast);
  toast.current = args.onToast;
  const initial = useRef(args.initialPaths);
  // A new listing (or leaving) makes every answer of an older one stale.
  const bump = useCallback(() => ++generation.current, []);

  /** Lists the entries, then fills in their texts; stops when a newer listing began. */
  const fill = useCallback(async (entries: DeskNote[], gen: number) => {
    setNotes(entries);
    setLoading(true);
    await eachLimited(entries, 4, async (entry) => {
      let loaded: { text: string; title?: string } = { text: "" };
      try {
        const note = await api.loadNote(entry.path);
        loaded = { text: noteText(note.doc), title: note.display_title || note.title || "Untitled" };
      } catch {
        // A note that does not load contributes no text.
      }
      if (gen !== generation.current) return;
      setNotes((list) =>
        list.map((n) =>
          n.path === entry.path ? { ...n, text: loaded.text, title: entry.title || loaded.title || n.title } : n,
        ),
      );
    });
    if (gen === generation.current) setLoading(false);
  }, []);

  useEffect(() => {
    const gen = bump();
    if (mode === "notebook") {
      api.openNotebook(args.notebookPath!).then(
        (nb) => gen === generation.current && void fill(notebookEntries(nb.notes, initial.current), gen),
        (error: unknown) => {
          if (gen !== generation.current) return;
          setLoading(false);
          toast.current(String(error));
        },
      );
    } else if (mode === "given") {
      void fill(
        initial.current.map((path) => ({ path, title: "", text: "", checked: true })),
        gen,
      );
    }
    return () => void bump();
  }, [mode, args.notebookPath, fill, bump]);

  const topic = args.topic.trim();
  useEffect(() => {
    if (mode !== "search") return;
    const gen = bump();
    if (topic.length < 2) {
      setNotes([]);
      setLoading(false);
      return;
    }
    const timer = setTimeout(() => {
      api.searchGlobal(topic).then(
        (hits) => gen === generation.current && void fill(searchEntries(hits), gen),
        (error: unknown) => gen === generation.current && toast.current(String(error)),
      );
    }, SEARCH_DELAY_MS);
    return () => {
      clearTimeout(timer);
      bump();
    };
  }, [mode, topic, fill, bump]);

  return { mode, notes, setNotes, loading };
}
