// The editor's inputs and the handle it gives the shell.

import type { MutableRefObject } from "react";
import type { Camera } from "./camera";
import type { Clock } from "./clock";
import type { ShowMenu, MenuItem } from "./contextMenu";
import type { Heights } from "./geometry/bounds";
import type { NotePayload, Snapshot, Update } from "./model";
import type { PenFlags } from "./input/types";

export interface EditorHandle {
  center(): { x: number; y: number };
  point(clientX: number, clientY: number): { x: number; y: number };
  press(clientX: number, clientY: number): void;
  reveal(rect: { left: number; top: number; right: number; bottom: number }): void;
  focus(id: string): void;
}

export interface LiveCamera extends Camera {
  w: number;
  h: number;
}

/** A media file as the store answers it. */
export interface StoredMediaRecord {
  key: string;
  mime: string;
  size: number;
  name?: string;
}

/** The backend's media calls the editor makes (paste of pictures). */
export interface EditorMedia {
  clipboardImage(): Promise<StoredMediaRecord | null>;
  put(bytes: Uint8Array, ext: string): Promise<StoredMediaRecord>;
  /** Opens a file chip's file with the system's program (double press, "Open"). */
  openFile?(key: string, name: string): Promise<unknown>;
  /** Asks where to and writes a file chip's file there ("Save as…"). */
  saveFileAs?(key: string, name: string): Promise<unknown>;
}

/** The settings the editor reads: the pen flags and horizontal inversion. */
export interface EditorSettings {
  flags: PenFlags;
  invertHorizontal: boolean;
}

export interface EditorProps {
  note: NotePayload;
  onUpdate: (fn: Update) => void;
  snapshot: Snapshot;
  tool?: string;
  drawColor?: string;
  drawWidth?: number;
  hlOpacity?: number;
  eraserMode?: "area" | "shape";
  eraserRadius?: number;
  arrowMode?: "free" | "straight";
  arrowHead?: string;
  arrowBody?: string;
  onToolChord?: (client: { x: number; y: number }) => void;
  onLiveDraw?: (id: string | null) => void;
  onToast?: (text: string) => void;
  onPasteFiles?: (files: File[]) => void;
  viewRef?: MutableRefObject<EditorHandle | null>;
  paper?: string;
  lockedView?: Camera;
  initialCam?: Camera;
  liveCamRef?: MutableRefObject<LiveCamera | null>;
  onLiveCam?: (cam: LiveCamera) => void;
  findQuery?: string;
  heightsRef?: MutableRefObject<Heights>;
  defaultFont?: string;
  defaultSize?: number;
  defaultColor?: string;
  onSelectionChange?: (ids: string[]) => void;
  highlightedTextId?: string | null;
  onTextEditStart?: (id: string) => void;
  onWindowSelect?: (id: string) => void;
  dragGhost?: { x: number; y: number; pageWidth: number; aspects: number[]; preview?: string } | null;
  /** The frame's context menu; without it right clicks open nothing. */
  showMenu?: ShowMenu;
  /** The study menu's items for a client point. */
  studyItems?: (client: { x: number; y: number }) => MenuItem[];
  media?: EditorMedia;
  /** Where media addresses start (the print page sets its server's). */
  mediaBase?: string;
  readSettings?: () => Promise<EditorSettings>;
  /** Told after each render of the object layer (the benchmark counts them). */
  onRender?: () => void;
  clock?: Clock;
}
