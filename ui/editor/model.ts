// The note as the editor sees it: the payload the shell holds and the canvas
// objects inside its document. Objects are plain JSON; every change spreads
// the old object so keys this editor does not know (kept keys) survive.

import type { Json, JsonObject, MediaInfo, NotePayload } from "../app/api/records";
import type { Pt } from "./geometry/points";

export type { Json, JsonObject, MediaInfo, NotePayload, Pt };

export interface StrokeItem {
  kind: "stroke";
  points: Pt[];
  width: number;
  color: string;
  highlighter?: boolean;
  opacity?: number | null;
  pressure?: number[];
  parts?: Pt[][];
}

export interface ShapeItem {
  kind: "shape";
  shape: string;
  w: number;
  h: number;
  width: number;
  color: string;
  fill?: string | null;
}

export interface ArrowItem {
  kind: "arrow";
  tail: Pt;
  head: Pt;
  c1: Pt;
  c2: Pt;
  width: number;
  color: string;
  head_style?: string;
  tail_style?: string;
  body?: string | null;
  shaft?: Pt[];
}

export type DrawingItem = StrokeItem | ShapeItem | ArrowItem;

interface Common {
  id: string;
  x: number;
  y: number;
  z: number;
  locked?: boolean;
  [key: string]: unknown;
}

export interface Run {
  text: string;
  [key: string]: unknown;
}
export interface Paragraph {
  kind: "p";
  runs: Run[];
  indent?: number;
  bullet?: string | null;
  align?: string;
  [key: string]: unknown;
}
export interface TableBlock {
  kind: "table";
  col_widths: number[];
  rows: { cells: { blocks: Paragraph[] }[] }[];
  borders?: boolean;
  [key: string]: unknown;
}
export type Block = Paragraph | TableBlock;

export interface TextObject extends Common {
  type: "text";
  width: number;
  min_height?: number | null;
  blocks: Block[];
  fit_width?: boolean;
}
export interface ImageObject extends Common {
  type: "image";
  media: string;
  width: number;
  height: number;
  join?: string;
}
export interface DrawingObject extends Common {
  type: "drawing";
  item: DrawingItem;
}
export interface GroupObject extends Common {
  type: "group";
  width: number;
  min_height?: number | null;
  collapsed?: boolean;
  fill?: number | null;
  paper?: string | null;
  children: string[];
  marker_x?: number;
  marker_y?: number;
}
export interface PdfObject extends Common {
  type: "pdf";
  media: string;
  pages: number[];
  aspects: number[];
  layout: string;
  pageWidth: number;
  gap?: number;
  masks?: JsonObject[];
  hideNumbers?: boolean;
  numbering?: string | null;
  pending?: boolean;
}
export interface FileObject extends Common {
  type: "file";
  media: string;
  name: string;
  size?: number;
  width: number;
  height: number;
  collapsed?: boolean;
}

export type CanvasObject = TextObject | ImageObject | DrawingObject | GroupObject | PdfObject | FileObject;

export type Update = (note: NotePayload) => NotePayload;
export type Snapshot = (label: string, coalesceMs?: number) => void;

export function objectsOf(note: NotePayload): CanvasObject[] {
  const canvas = note.doc.canvas as { objects?: unknown } | undefined;
  return Array.isArray(canvas?.objects) ? (canvas.objects as CanvasObject[]) : [];
}

/** The note with its object list replaced; the document's other keys kept. */
export function withObjects(note: NotePayload, objects: CanvasObject[]): NotePayload {
  const canvas = (note.doc.canvas ?? {}) as JsonObject;
  return { ...note, doc: { ...note.doc, canvas: { ...canvas, objects: objects as unknown as Json[] } } };
}

/** A changed copy of an object; keys not named in `change` are kept. */
export function patch<T extends CanvasObject>(obj: T, change: Partial<T>): T {
  return { ...obj, ...change };
}

/**
 * A number the editor writes into an object. A non-finite result (a factor
 * over a zero size, say) would be written as null and lose the object at the
 * next save, so it keeps the previous value instead.
 */
export function finiteOr(value: number, previous: number): number {
  return Number.isFinite(value) ? value : previous;
}

/** A size used as a divisor: zero or non-finite counts as 1. */
export function sizeForFactor(size: number): number {
  return Number.isFinite(size) && size !== 0 ? size : 1;
}

function randomHex16(): string {
  const c = globalThis.crypto;
  if (c && typeof c.randomUUID === "function") return c.randomUUID().replace(/-/g, "").slice(0, 16);
  return (Date.now().toString(16) + "-" + Math.random().toString(16)).replace(/-/g, "").replace(".", "").slice(0, 16);
}

/** A new object id: the kind's one-letter prefix, "_", 16 hex digits. */
export function newId(prefix: string): string {
  return `${prefix}_${randomHex16()}`;
}

const PREFIX: Record<string, string> = { text: "t", image: "i", drawing: "d", group: "g", pdf: "p" };

/** The id prefix a pasted object of this type gets. */
export function prefixFor(type: string): string {
  return PREFIX[type] ?? "o";
}

export function highestZ(objects: readonly CanvasObject[]): number {
  let z = -Infinity;
  for (const o of objects) if (Number.isFinite(o.z) && o.z > z) z = o.z;
  return z === -Infinity ? 0 : z;
}

export function isDrawing(o: CanvasObject): o is DrawingObject {
  return o.type === "drawing";
}
