// Requests other panes send the open note as window events: Markdown to
// insert as a text window, a change to the open note, and the PDF a citation
// or a search hit names.

import { useEffect, useRef } from "react";
import type { NotePayload } from "../app/api";
import type { EditorHandle } from "../editor/editorTypes";
import {
  highestZ,
  newId,
  objectsOf,
  withObjects,
  type PdfObject,
  type Snapshot,
  type TextObject,
} from "../editor/model";
import { onWindowEvent, type EditNoteDetail, type Found } from "../app/windowEvents";
import { fileName } from "../common/paths";
import { markdownToBlocks } from "../ask/answerRenderer";

export interface WindowRequestTarget {
  note(): NotePayload | null;
  view(): EditorHandle | null;
  snapshot: Snapshot;
  changeNote(fn: (n: NotePayload) => NotePayload): void;
  /** Saves the open note now; false when it could not. */
  save(): Promise<boolean>;
}

/** The file name a citation title names: the part after its last " - ". */
export function citedName(title: string): string {
  const cut = title.lastIndexOf(" - ");
  return (cut >= 0 ? title.slice(cut + 3) : title).toLowerCase();
}

export function useWindowRequests(target: WindowRequestTarget): void {
  const current = useRef(target);
  current.current = target;

  useEffect(() => {
    const pdfs = () => {
      const note = current.current.note();
      return note ? objectsOf(note).filter((o): o is PdfObject => o.type === "pdf") : [];
    };
    const reveal = (hit: PdfObject | undefined, done: Found | undefined) => {
      if (hit) current.current.view()?.focus(hit.id);
      done?.(!!hit);
    };
    const onMarkdown = (text: string) => {
      const t = current.current;
      if (!t.note() || typeof text !== "string" || !text.trim()) return;
      const c = t.view()?.center() ?? { x: 240, y: 160 };
      t.snapshot("markdown");
      t.changeNote((n) => {
        const objects = objectsOf(n);
        const obj: TextObject = {
          id: newId("t"),
          type: "text",
          x: c.x - 210,
          y: c.y - 80,
          z: Math.max(1, highestZ(objects) + 1),
          width: 420,
          blocks: markdownToBlocks(text),
        };
        return withObjects(n, [...objects, obj]);
      });
    };
    // Another pane's change to a note that is open here goes through the
    // editor and its save, never behind it.
    const onEdit = async (detail: EditNoteDetail) => {
      const t = current.current;
      const note = t.note();
      if (!detail || typeof detail.edit !== "function" || !note || note.path !== detail.notePath || note.read_only) {
        detail?.done?.(false);
        return;
      }
      t.snapshot("edit");
      t.changeNote(detail.edit);
      detail.done?.(await t.save().catch(() => false));
    };
    const stops = [
      onWindowEvent("tn:insert-markdown", onMarkdown),
      onWindowEvent("tn:edit-note", (detail) => void onEdit(detail)),
      onWindowEvent("tn:show-cited", (detail) => {
        const title = detail?.title;
        const name = typeof title === "string" ? citedName(title) : "";
        reveal(name ? pdfs().find((o) => fileName(o.media).toLowerCase() === name) : undefined, detail?.done);
      }),
      onWindowEvent("tn:show-pdf", (detail) => {
        const key = detail?.key;
        reveal(typeof key === "string" ? pdfs().find((o) => o.media === key) : undefined, detail?.done);
      }),
    ];
    return () => stops.forEach((stop) => stop());
  }, []);
}
