// What the canvas editor's hooks share: the refs that hold the editor's state
// between renders and the few functions that change it. `CanvasEditor` makes
// one and hands it to each hook; every member keeps its identity for the
// editor's life (callbacks are memoised on `heights`, `locked` and `clock`).

import type { MutableRefObject, RefObject } from "react";
import type { Camera } from "./camera";
import type { Clock } from "./clock";
import type { EditorProps, EditorSettings } from "./editorTypes";
import type { Heights } from "./geometry/bounds";
import type { Pt } from "./geometry/points";
import type { InputState } from "./input/machine";
import type { CanvasObject } from "./model";

export interface EditorTimers {
  moving?: number;
  wheel?: number;
  frame?: number;
  erase?: number;
  paste?: number;
}

/** Where the last press landed, for pasting there (`n` counts pastes at that point). */
export interface PressPoint {
  point: Pt;
  n: number;
}

export interface EditorCore {
  propsRef: MutableRefObject<EditorProps>;
  objectsRef: MutableRefObject<CanvasObject[]>;
  selRef: MutableRefObject<string[]>;
  wrapRef: RefObject<HTMLDivElement | null>;
  /** The camera as the page shows it now (ahead of the committed one while it moves). */
  live: MutableRefObject<Camera>;
  input: MutableRefObject<InputState>;
  settings: MutableRefObject<EditorSettings>;
  timers: MutableRefObject<EditorTimers>;
  pressPoint: MutableRefObject<PressPoint | null>;
  heights: Heights;
  locked: boolean;
  clock: Clock;
  update(list: CanvasObject[]): void;
  setSelection(ids: string[]): void;
  /** A client point in world coordinates. */
  worldOf(cx: number, cy: number): Pt;
  applyLive(c: Camera, commitNow?: boolean): void;
  commit(c: Camera): void;
}
