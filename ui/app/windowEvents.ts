// The page's own events between screens and panes, sent on `window`: one map
// from every name to what its `detail` carries. Senders call
// `sendWindowEvent`, listeners `onWindowEvent` or `useWindowEvent`. Other
// panes and the end-to-end tests dispatch the same CustomEvents by hand, so
// a listener still checks a detail before it uses it.

import { useEffect, useRef } from "react";
import type { NotePayload, StoredMedia } from "./api";

/** Answers whether the thing asked for was found in the open note. */
export type Found = (found: boolean) => void;

export type PlaceFileAnswer = "booting" | "other" | "saved";

export interface PlaceFileDetail {
  file: { key: string; mime: string; size: number; name?: string | null };
  notePath: string;
  done?: (answer: PlaceFileAnswer) => void;
}

/** A change to a named note, made only when it is the open note; `done` hears whether it was made and saved. */
export interface EditNoteDetail {
  notePath: string;
  edit: (note: NotePayload) => NotePayload;
  done?: (ok: boolean) => void;
}

/** Where the study menu opens: at a point, or under an anchor rectangle. */
export type StudyMenuDetail =
  { anchor: { left: number; right: number; top: number; bottom: number } } | { x: number; y: number };

export interface WindowEvents {
  /** Bring the PDF object showing this media key into view in the open note. */
  "tn:show-pdf": { key: string; done?: Found };
  /** Bring into view the PDF a citation title names (its part after " - "). */
  "tn:show-cited": { title: string; done?: Found };
  /** Markdown to insert into the open note as a text window. */
  "tn:insert-markdown": string;
  /** A stored file to put into the open note. */
  "tn:insert-media": StoredMedia;
  /** A stored file to put into a named note, answered through `done`. */
  "tn:place-file": PlaceFileDetail;
  /** Play or pause the audio chip with this object id. */
  "tn:audio-toggle": string;
  /** The notebook shell shows this note in its canvas, or none (null). */
  "tn:note-shown": { path: string | null };
  "tn:edit-note": EditNoteDetail;
  /** A study request waits for the AI notebook panel. */
  "tn:study-ask": null;
  "tn:study-menu": StudyMenuDetail | null;
  "tn:calendar": null;
  "tn:notebook": null;
  "tn:notebook-open": null;
  /** The settings were saved; screens re-read what they keep of them. */
  "tessarine-settings-changed": null;
  /** The key bindings changed. */
  "tessarine-controls-changed": null;
  "tessarine-toggle-fullscreen": null;
  /** The welcome tour moved; its current anchor is on the root element as `data-tour-at`. */
  "tessarine-tour": { at: string | null };
}

export type WindowEventName = keyof WindowEvents;

/** Opens (or closes) the study menu under a Study button. */
export function openStudyMenuAt(button: Element): void {
  const box = button.getBoundingClientRect();
  sendWindowEvent("tn:study-menu", { anchor: { left: box.left, right: box.right, top: box.top, bottom: box.bottom } });
}

type DetailArgs<K extends WindowEventName> = null extends WindowEvents[K]
  ? [detail?: WindowEvents[K]]
  : [detail: WindowEvents[K]];

export function sendWindowEvent<K extends WindowEventName>(name: K, ...detail: DetailArgs<K>): void {
  window.dispatchEvent(new CustomEvent(name, { detail: detail[0] ?? null }));
}

/** Listens until the returned function is called. */
export function onWindowEvent<K extends WindowEventName>(
  name: K,
  handler: (detail: WindowEvents[K]) => void,
  options?: { capture?: boolean },
): () => void {
  const listener = (e: Event) => handler((e as CustomEvent<WindowEvents[K]>).detail);
  window.addEventListener(name, listener, options);
  return () => window.removeEventListener(name, listener, options);
}

/** Listens while the component is mounted; the latest `handler` always runs. */
export function useWindowEvent<K extends WindowEventName>(name: K, handler: (detail: WindowEvents[K]) => void): void {
  const current = useRef(handler);
  current.current = handler;
  useEffect(() => onWindowEvent(name, (detail) => current.current(detail)), [name]);
}
