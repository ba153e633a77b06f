// Records of the input machine: pointer events as plain data, the one
// gesture at a time, the state kept between events, and the effects the
// editor carries out. Keeping these as data lets tests drive pen, touch and
// chord sequences that no browser driver can produce.

import type { CanvasObject } from "../model";
import type { StrokeDraft } from "../geometry/finish";
import type { Pt } from "../geometry/points";

export type PointerKind = "mouse" | "pen" | "touch";

export interface Sample {
  world: Pt;
  time: number;
  pressure: number;
}

export interface TargetInfo {
  /** Inside ".menu, .canvas-minimap, .zoom-chip". */
  chrome?: boolean;
  /** Inside a ".menu" only. */
  menu?: boolean;
  /** On "table.tnt" or ".pdf-page", which have their own menus. */
  ownMenu?: boolean;
  /** On ".ctrl-handle, .draw-grip, .shape-hit". */
  drawingHandle?: boolean;
  /** On an object or its bar (the lasso leaves such presses to the object). */
  object?: boolean;
  /** Inside ".content, .math-pop". */
  content?: boolean;
}

export interface PointerRec {
  type: "down" | "move" | "up" | "cancel";
  pointerId: number;
  pointerType: PointerKind;
  button: number;
  buttons: number;
  client: Pt;
  world: Pt;
  time: number;
  pressure: number;
  ctrl?: boolean;
  meta?: boolean;
  shift?: boolean;
  alt?: boolean;
  detail?: number;
  target?: TargetInfo;
  /** Coalesced samples when the browser offers them, oldest first. */
  samples?: Sample[];
}

export type InputEvent =
  | (PointerRec & { phase: "capture" | "bubble" | "window" })
  | { type: "penHover"; time: number; over: boolean }
  | { type: "timer"; name: "penEnd"; time: number }
  | { type: "contextmenu"; client: Pt }
  | { type: "key"; space?: boolean; shift?: boolean };

export interface PenFlags {
  enabled: boolean;
  alwaysDraws: boolean;
  pressure: boolean;
  palmRejection: boolean;
}

export const ALL_PEN_FLAGS: PenFlags = { enabled: true, alwaysDraws: true, pressure: true, palmRejection: true };

export type Tool =
  "select" | "lasso" | "pen" | "highlighter" | "smart" | "eraser" | "line" | "arrow" | "rect" | "ellipse";

export const INK_TOOLS: readonly string[] = ["pen", "highlighter", "smart"];
export const INK_OR_SHAPE_TOOLS: readonly string[] = [
  "pen",
  "highlighter",
  "smart",
  "rect",
  "ellipse",
  "line",
  "arrow",
];

/** What the machine reads of the editor at each event. */
export interface InputContext {
  tool: string;
  flags: PenFlags;
  zoom: number;
  locked: boolean;
  drawColor: string;
  drawWidth: number;
  hlOpacity: number;
  arrowMode: string;
  objects: readonly CanvasObject[];
  selectedCount: number;
  editing: boolean;
  menuOpen: boolean;
  foldAt(p: Pt): string | null;
}

export type Gesture =
  | { mode: "pan"; pointerId: number; client: Pt; moved: number; via: "middle" | "right" | "space" }
  | { mode: "erase"; pointerId: number; last: Pt; temporary: boolean; token: number }
  | {
      mode: "lasso";
      pointerId: number;
      points: Pt[];
      lastClient: Pt;
      screenLength: number;
      additive: boolean;
      pen: boolean;
      detachedAt: number | null;
    }
  | {
      mode: "draw";
      pointerId: number;
      draft: StrokeDraft;
      fold: string | null;
      lastTime: number;
      chordSmart: boolean;
      closing: boolean;
      detachedAt: number | null;
      penTool: boolean;
    }
  | {
      mode: "marquee";
      pointerId: number;
      start: Pt;
      current: Pt;
      startClient: Pt;
      client: Pt;
      additive: boolean;
      busyAtPress: boolean;
    }
  | { mode: "shape"; pointerId: number; kind: "rect" | "ellipse" | "line"; start: Pt; current: Pt; fold: string | null }
  | { mode: "arrow"; pointerId: number; start: Pt; current: Pt; fold: string | null; free: boolean; path: Pt[] }
  | { mode: "object"; pointerId: number; kind: string };

export interface InkStyle {
  highlighter: boolean;
  color: string;
  width: number;
  opacity?: number;
}

export interface InputState {
  gesture: Gesture | null;
  pen: { contact: boolean; range: boolean; last: number };
  pendingRight: { pointerId: number; client: Pt } | null;
  rightErase: { pointerId: number; client: Pt; objects: readonly CanvasObject[] } | null;
  suppressMenu: boolean;
  space: boolean;
  shift: boolean;
  lastInk: InkStyle | null;
  lastPlainPress: { world: Pt; time: number } | null;
  lastTextCreated: { world: Pt; time: number } | null;
  nextToken: number;
}

export function initialInputState(): InputState {
  return {
    gesture: null,
    pen: { contact: false, range: false, last: -Infinity },
    pendingRight: null,
    rightErase: null,
    suppressMenu: false,
    space: false,
    shift: false,
    lastInk: null,
    lastPlainPress: null,
    lastTextCreated: null,
    nextToken: 1,
  };
}

export type Effect =
  | { kind: "prevent" }
  | { kind: "stop" }
  | { kind: "capture"; pointerId: number }
  | { kind: "liveDraw" }
  | { kind: "clearSelection" }
  | { kind: "blurText" }
  | { kind: "focusWrap" }
  | { kind: "ring"; on: boolean }
  | { kind: "liveInk" }
  | { kind: "eraseStep"; from: Pt; to: Pt; token: number }
  | { kind: "eraseFlush"; token: number }
  | { kind: "restoreObjects"; objects: readonly CanvasObject[] }
  | { kind: "toolChord"; client: Pt }
  | { kind: "panBy"; dx: number; dy: number }
  | { kind: "commitCamera" }
  | { kind: "createText"; world: Pt }
  | { kind: "marquee"; start: Pt; current: Pt; additive: boolean }
  | {
      kind: "marqueeEnd";
      start: Pt;
      current: Pt;
      additive: boolean;
      dragPixels: number;
      busyAtPress: boolean;
      modifiers: boolean;
    }
  | { kind: "lasso"; points: readonly Pt[] }
  | { kind: "lassoEnd"; points: readonly Pt[]; additive: boolean; screenLength: number }
  | { kind: "preview"; gesture: Gesture | null }
  | { kind: "commitStroke"; draft: StrokeDraft; fold: string | null }
  | { kind: "commitShape"; shape: "rect" | "ellipse" | "line"; start: Pt; end: Pt; fold: string | null }
  | { kind: "commitArrow"; start: Pt; end: Pt; path: readonly Pt[] | null; fold: string | null }
  | { kind: "objectEnd"; pointerId: number }
  | { kind: "timer"; name: "penEnd"; delay: number }
  | { kind: "openMenu"; client: Pt };

export interface Step {
  state: InputState;
  effects: Effect[];
}
