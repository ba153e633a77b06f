// Changes the ribbon makes to the note itself: a new fold, the paper.

import {
  highestZ,
  newId,
  objectsOf,
  withObjects,
  type GroupObject,
  type Json,
  type JsonObject,
  type NotePayload,
} from "../../editor/model";

export const PAPERS = ["blank", "dots", "lines", "grid"] as const;
export type Paper = (typeof PAPERS)[number];

/** A new open fold at the view centre (360, 280 without an editor). */
export function newFold(note: NotePayload, centre: { x: number; y: number } | null): GroupObject {
  const c = centre ?? { x: 360, y: 280 };
  return {
    id: newId("g"),
    type: "group",
    x: Math.round(c.x - 170),
    y: Math.round(c.y - 36),
    z: Math.max(1, highestZ(objectsOf(note)) + 1),
    width: 340,
    min_height: 96,
    collapsed: false,
    children: [],
  };
}

export function withFold(note: NotePayload, fold: GroupObject): NotePayload {
  return withObjects(note, [...objectsOf(note), fold]);
}

export function paperOf(note: NotePayload | null): Paper {
  const p = (note?.doc.canvas as JsonObject | undefined)?.paper;
  return (PAPERS as readonly unknown[]).includes(p) ? (p as Paper) : "dots";
}

/** "dots" is the default and is stored by leaving the key out. */
export function withPaper(note: NotePayload, paper: Paper): NotePayload {
  const canvas = { ...((note.doc.canvas ?? {}) as JsonObject) };
  if (paper === "dots") delete canvas.paper;
  else canvas.paper = paper;
  return { ...note, doc: { ...note.doc, canvas: canvas as Json } };
}
