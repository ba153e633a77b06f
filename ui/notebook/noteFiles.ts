// Renaming, deleting and dating notes, and importing Markdown as a note:
// renames of one note run one after another from the newest path, saves pause
// around a request that moves the open note's file, and a delete opens the
// neighbouring note.

import { useCallback, useRef, type Dispatch, type RefObject, type SetStateAction } from "react";
import { api, invokeHost, type NotebookView, type NotePayload, type NoteSummary, type Settings } from "../app/api";
import type { ConfirmState } from "../app/dialogs/ConfirmDialog";
import { strings } from "../app/strings";
import { neighbourAfterDelete } from "./noteList";
import type { NoteSaver } from "./saving";
import { errorText } from "../common/errors";

export interface NoteFilesDeps {
  current(): NotePayload | null;
  updateNote(fn: (n: NotePayload) => NotePayload): void;
  setNotebook: Dispatch<SetStateAction<NotebookView | null>>;
  saver: Pick<NoteSaver, "dirty" | "pause" | "resume" | "markClean" | "guard">;
  refreshList(): Promise<void>;
  /** Shows this note (with its kept camera), or none. */
  loadNote(path: string | null): Promise<boolean>;
  /** Shows this note at its start camera. */
  openFresh(path: string): Promise<boolean>;
  /** Where imported Markdown notes go. */
  importFolder(): string;
  toast(text: string): void;
  confirm(state: Omit<ConfirmState, "onOk" | "onAlt">): Promise<"ok" | "alt" | null>;
  sorted(): readonly NoteSummary[];
  settings(): Settings;
  onSettings(next: Settings): void;
  setTitleText(text: string): void;
  titleInput: RefObject<HTMLInputElement | null>;
}

export function useNoteFiles(deps: NoteFilesDeps) {
  const d = useRef(deps);
  d.current = deps;
  const renames = useRef(new Map<string, { next: string | null }>()).current;

  const renameNote = useCallback(
    async (notePath: string, rawTitle: string) => {
      const title = rawTitle.trim() || "Untitled";
      const running = renames.get(notePath);
      if (running) {
        running.next = title;
        return;
      }
      const entry = { next: null as string | null };
      renames.set(notePath, entry);
      d.current.setNotebook((nb) =>
        nb ? { ...nb, notes: nb.notes.map((n) => (n.path === notePath ? { ...n, display_title: title } : n)) } : nb,
      );
      let from = notePath;
      let name = title;
      let failed = false;
      try {
        for (;;) {
          const isOpen = d.current.current()?.path === from;
          if (isOpen) await d.current.saver.pause();
          let newPath: string;
          try {
            newPath = await api.renameNote(from, name);
          } catch (error) {
            if (isOpen) d.current.saver.resume();
            d.current.toast(errorText(error));
            failed = true;
            break;
          }
          if (d.current.current()?.path === from) d.current.updateNote((n) => ({ ...n, path: newPath }));
          if (isOpen) d.current.saver.resume();
          from = newPath;
          const next = entry.next;
          entry.next = null;
          if (!next || next === name) break;
          name = next;
        }
      } finally {
        renames.delete(notePath);
      }
      await d.current.refreshList();
      if (failed) return;
      if (d.current.current()?.path === from) {
        try {
          const fresh = await api.loadNote(from);
          d.current.updateNote((n) => ({
            ...n,
            title: fresh.title,
            display_title: fresh.display_title,
            empty_named: fresh.empty_named,
            modified: fresh.modified,
          }));
          d.current.setTitleText(fresh.display_title);
        } catch (error) {
          d.current.toast(errorText(error));
        }
      }
    },
    [renames],
  );

  const deleteNote = useCallback(async (target: NoteSummary) => {
    const choice = await d.current.confirm({
      title: `Delete "${target.display_title || "Untitled"}"?`,
      message: "The note is moved to the trash.",
      okLabel: "Delete",
      danger: true,
    });
    if (choice !== "ok") return;
    const next = neighbourAfterDelete(d.current.sorted(), target.path);
    d.current.setNotebook((nb) => (nb ? { ...nb, notes: nb.notes.filter((n) => n.path !== target.path) } : nb));
    const wasOpen = d.current.current()?.path === target.path;
    if (wasOpen) {
      // Unsaved edits would be lost if the delete then fails: keep them in a recovery file first.
      const open = d.current.current();
      if (d.current.saver.dirty && open) await api.writeRecovery(target.path, open).catch(() => undefined);
      await d.current.saver.pause();
      d.current.saver.markClean();
    }
    const deleting = api.deleteNote(target.path);
    if (wasOpen) void d.current.loadNote(next?.path ?? null);
    try {
      await deleting;
      api.clearRecovery(target.path).catch(() => undefined);
    } catch (error) {
      d.current.toast(errorText(error));
    }
    if (wasOpen) d.current.saver.resume();
    await d.current.refreshList();
  }, []);

  const commitTitle = useCallback(
    (raw: string) => {
      const cur = d.current.current();
      if (!cur || cur.read_only) return;
      const text = raw.replace(/\s+$/, "");
      if (text === cur.display_title) return;
      void renameNote(cur.path, text);
    },
    [renameNote],
  );

  const addToday = useCallback(async (format: string, rememberFormat: boolean) => {
    const cur = d.current.current();
    if (!cur) return;
    if (rememberFormat) {
      const next = { ...d.current.settings(), today_format: format };
      d.current.onSettings(next);
      api.saveSettings(next).catch(() => undefined);
    }
    try {
      await d.current.saver.pause();
      const newPath = await api.addTodayTitle(cur.path, format);
      const fresh = await api.loadNote(newPath);
      d.current.updateNote((n) => ({
        ...n,
        path: fresh.path,
        title: fresh.title,
        display_title: fresh.display_title,
        empty_named: fresh.empty_named,
        created: fresh.created,
        modified: fresh.modified,
      }));
      d.current.setTitleText(fresh.display_title + "  ");
      setTimeout(() => {
        const input = d.current.titleInput.current;
        if (!input) return;
        input.focus();
        input.setSelectionRange(input.value.length, input.value.length);
      }, 0);
      await d.current.refreshList();
    } catch (error) {
      d.current.toast(errorText(error));
    } finally {
      d.current.saver.resume();
    }
  }, []);

  const importMarkdown = useCallback(async () => {
    try {
      const picked = await invokeHost("plugin:dialog|open", {
        multiple: false,
        directory: false,
        filters: [{ name: "Markdown", extensions: ["md"] }],
        title: strings.importMarkdownTitle,
      });
      const src = Array.isArray(picked) ? picked[0] : picked;
      if (!src) return;
      const result = await api.importMarkdown(src, d.current.importFolder());
      await d.current.saver.guard(async () => {
        await d.current.refreshList();
        await d.current.openFresh(result.path);
        d.current.toast(result.warnings.length ? "Imported. " + result.warnings.join(" ") : "Imported");
      });
    } catch (error) {
      d.current.toast(errorText(error));
    }
  }, []);

  return { renameNote, deleteNote, commitTitle, addToday, importMarkdown };
}
