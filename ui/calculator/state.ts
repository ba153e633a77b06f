// The shapes of the calculator's state that the engine, the menus, the
// applications and the card share: setup, result, history and the overlays.

import type { CalcValue } from "./exact";
import type { Editor, Slot, VarName } from "./expr";
import type { FractionMode, ResultForm } from "./display";
import type { NumberFormat } from "./functions";
import type { AngleUnit } from "./exact";

export type IoMode = "MathI/MathO" | "MathI/DecimalO" | "LineI/LineO" | "LineI/DecimalO";
export const IO_MODES: IoMode[] = ["MathI/MathO", "MathI/DecimalO", "LineI/LineO", "LineI/DecimalO"];
export const ANGLE_UNITS: AngleUnit[] = ["DEG", "RAD", "GRA"];
export const NUMBER_FORMATS: NumberFormat[] = ["norm1", "norm2", "fix", "sci"];

export interface Setup {
  io: IoMode;
  angle: AngleUnit;
  fmt: NumberFormat;
  digits: number;
  frac: FractionMode;
}

export const DEFAULT_SETUP: Setup = { io: "MathI/MathO", angle: "RAD", fmt: "norm1", digits: 0, frac: "dc" };

export const mathOutput = (s: Setup) => s.io === "MathI/MathO" || s.io === "LineI/LineO";
export const lineInput = (s: Setup) => s.io.startsWith("LineI");

export interface TwoValues {
  labels: [string, string];
  values: [CalcValue, CalcValue];
}

export interface Result {
  val: CalcValue;
  form: ResultForm;
  engShift: number;
  frac: FractionMode;
  multi?: TwoValues;
  suffix?: string;
}

export interface HistoryEntry {
  expr: Slot;
  val: CalcValue;
  multi?: TwoValues;
}

export interface MenuItem {
  label: string;
  hint?: string;
  checked?: boolean;
  action: () => void;
}

export interface MenuOverlay {
  kind: "menu";
  title: string;
  items: MenuItem[];
  page: number;
  grid: boolean;
  back?: () => void;
}

export interface GridOverlay {
  kind: "grid";
  title: string;
  columns: string[];
  rows: string[];
  cells: (CalcValue | null)[][];
  row: number;
  col: number;
  editor: Editor | null;
  readOnly: boolean;
  hint?: string;
  exit: () => void;
  onEquals: () => void;
}

/** A part of an answer row: a text, or a value shown in the display's forms. */
export type AnswerPart = string | CalcValue;

export interface AnswerRow {
  label: string;
  parts: AnswerPart[];
}

export interface AnswersOverlay {
  kind: "answers";
  title: string;
  rows: AnswerRow[];
  first: number;
  decimal: boolean;
  back: () => void;
}

export interface InputOverlay {
  kind: "input";
  title: string;
  label: string;
  editor: Editor;
  hint?: string;
  back: () => void;
  accept: () => void;
}

export type AppOverlay = GridOverlay | AnswersOverlay | InputOverlay;

export interface PromptOverlay {
  kind: "prompt";
  mode: "calc" | "solve";
  title: string;
  vars: VarName[];
  index: number;
  editor: Editor;
  solveFor?: VarName;
}

export type Overlay =
  | { kind: "error"; message: string; slot?: Slot; index?: number; back?: AppOverlay }
  | { kind: "msg"; title: string; lines: string[] }
  | { kind: "confirm"; question: string; action: () => void }
  | { kind: "recall" }
  | { kind: "solved"; expr: Slot; variable: VarName; x: CalcValue; lr: CalcValue }
  | PromptOverlay
  | MenuOverlay
  | AppOverlay;

export function isAppOverlay(o: Overlay | null): o is AppOverlay {
  return o !== null && (o.kind === "grid" || o.kind === "answers" || o.kind === "input");
}
