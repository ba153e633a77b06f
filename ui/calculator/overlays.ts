// The three overlays of the applications: the value grid, the answer list and
// the input line; their keys, taps and the application data they keep for the
// life of the calculator.

import type { CalcValue } from "./exact";
import { ZERO } from "./functions";
import {
  deleteBack,
  insertChar,
  insertTemplate,
  isEmpty,
  moveLeft,
  moveRight,
  moveVertical,
  newEditor,
  type Editor,
  type Slot,
} from "./expr";
import { evaluate_expression, type Env } from "./evaluate";
import { keyAction, type KeyId, type Layer } from "./keys";
import type { AnswersOverlay, AppOverlay, GridOverlay, InputOverlay, MenuItem, Overlay } from "./state";

/** What an overlay needs of the engine. */
export interface OverlayHost {
  overlay: Overlay | null;
  apps: AppData;
  env(): Env;
}

export interface AppData {
  /** One coefficient grid per application and size, reused while its shape holds. */
  grids: Map<string, (CalcValue | null)[][]>;
  /** Table range cells: Start, End, Step. */
  range: (CalcValue | null)[][];
  f: Slot;
  g: Slot;
}

const whole = (n: number): CalcValue => ({ v: n, ex: n === 0 ? [] : [{ n: BigInt(n), d: 1n, rad: 1n, pi: 0, ee: 0 }] });

export function newAppData(): AppData {
  return { grids: new Map(), range: [[whole(1)], [whole(5)], [whole(1)]], f: [], g: [] };
}

/** The grid kept under a key, made of exact zeros when missing or of another shape. */
export function gridCells(apps: AppData, key: string, rows: number, cols: number): (CalcValue | null)[][] {
  const kept = apps.grids.get(key);
  if (kept && kept.length === rows && kept.every((r) => r.length === cols)) return kept;
  const made = Array.from({ length: rows }, () => Array.from({ length: cols }, () => ZERO));
  apps.grids.set(key, made);
  return made;
}

export function showMenu(host: OverlayHost, title: string, items: MenuItem[], grid = false, back?: () => void): void {
  host.overlay = { kind: "menu", title, items, page: 0, grid, back };
}

export function showMessage(host: OverlayHost, title: string, lines: string[]): void {
  host.overlay = { kind: "msg", title, lines };
}

/** The value of an expression the user typed into a cell, prompt or input. */
export function valueOfEditor(host: OverlayHost, editor: Editor): CalcValue {
  const r = evaluate_expression(editor.root, host.env(), false);
  return r.kind === "pair" ? r.values[0] : r.value;
}

function commitCell(host: OverlayHost, g: GridOverlay): void {
  if (!g.editor) return;
  if (!isEmpty(g.editor)) g.cells[g.row][g.col] = valueOfEditor(host, g.editor);
  g.editor = null;
}

function moveCell(g: GridOverlay, key: KeyId): void {
  const dr = key === "up" ? -1 : key === "down" ? 1 : 0;
  const dc = key === "left" ? -1 : key === "right" ? 1 : 0;
  g.row = Math.max(0, Math.min(g.rows.length - 1, g.row + dr));
  g.col = Math.max(0, Math.min(g.columns.length - 1, g.col + dc));
}

const ARROWS = new Set<KeyId>(["left", "right", "up", "down"]);

/** Types a character or template into an editor; false for keys that are commands. */
function typeInto(editor: Editor, key: KeyId, layer: Layer, wrap: boolean): boolean {
  const action = keyAction(key, layer);
  if (action?.t === "ins") insertChar(editor, action.ch);
  else if (action?.t === "tpl") insertTemplate(editor, action.name, wrap && action.name === "frac");
  else return false;
  return true;
}

function gridKey(host: OverlayHost, g: GridOverlay, key: KeyId, layer: Layer, wrap: boolean): void {
  if (g.readOnly) {
    if (ARROWS.has(key)) moveCell(g, key);
    else if ((key === "ac" || key === "eq") && layer === "plain") g.onEquals();
    return;
  }
  if (key === "ac" && layer === "plain") {
    g.editor = null;
    return;
  }
  if (key === "eq" && layer === "plain") {
    if (!g.editor) return g.onEquals();
    commitCell(host, g);
    if (g.col < g.columns.length - 1) g.col++;
    else if (g.row < g.rows.length - 1) {
      g.row++;
      g.col = 0;
    }
    return;
  }
  if (ARROWS.has(key)) {
    if (g.editor && !isEmpty(g.editor) && (key === "left" || key === "right")) {
      (key === "left" ? moveLeft : moveRight)(g.editor);
      return;
    }
    commitCell(host, g);
    moveCell(g, key);
    return;
  }
  if (key === "del" && layer === "plain") {
    if (g.editor) deleteBack(g.editor);
    return;
  }
  const editor = g.editor ?? newEditor();
  if (typeInto(editor, key, layer, wrap)) g.editor = editor;
}

function answersKey(a: AnswersOverlay, key: KeyId, layer: Layer): void {
  if (layer === "plain" && (key === "ac" || key === "eq" || key === "left")) return a.back();
  if (key === "up" || key === "down") {
    a.first = Math.max(0, Math.min(Math.max(0, a.rows.length - 2), a.first + (key === "up" ? -1 : 1)));
  } else if (key === "sd" && layer === "plain") a.decimal = !a.decimal;
}

function inputKey(i: InputOverlay, key: KeyId, layer: Layer, wrap: boolean): void {
  if (key === "ac" && layer === "plain") {
    if (isEmpty(i.editor)) return i.back();
    i.editor.root.length = 0;
    i.editor.cursor = { slot: i.editor.root, pos: 0 };
    return;
  }
  if (key === "eq" && layer === "plain") return i.accept();
  if (key === "left") return moveLeft(i.editor);
  if (key === "right") return moveRight(i.editor);
  if (key === "up" || key === "down") {
    moveVertical(i.editor, key);
    return;
  }
  if (key === "del" && layer === "plain") return deleteBack(i.editor);
  typeInto(i.editor, key, layer, wrap);
}

export function appOverlayKey(host: OverlayHost, o: AppOverlay, key: KeyId, layer: Layer, wrap: boolean): void {
  if (o.kind === "grid") gridKey(host, o, key, layer, wrap);
  else if (o.kind === "answers") answersKey(o, key, layer);
  else inputKey(o, key, layer, wrap);
}

/** A tap on a grid cell: the cell editor is committed and the cell selected. */
export function tapGridCell(host: OverlayHost, row: number, col: number): void {
  const g = host.overlay;
  if (g?.kind !== "grid") return;
  commitCell(host, g);
  g.row = Math.max(0, Math.min(g.rows.length - 1, row));
  g.col = Math.max(0, Math.min(g.columns.length - 1, col));
}

/** The title's "◀": a grid drops its cell editor first, otherwise the overlay goes back. */
export function tapTitleBack(host: OverlayHost): void {
  const o = host.overlay;
  if (!o) return;
  if (o.kind === "grid") {
    if (o.editor) o.editor = null;
    else o.exit();
  } else if (o.kind === "answers" || o.kind === "input") o.back();
  else if (o.kind === "menu") {
    if (o.back) o.back();
    else host.overlay = null;
  }
}

/** Rows a grid shows at once, and the first of them that keeps the cursor row in view. */
export function gridWindow(g: GridOverlay): { first: number; shown: number } {
  const shown = g.readOnly ? 4 : 3;
  const first = Math.min(Math.max(0, g.row - (shown - 2)), Math.max(0, g.rows.length - shown));
  return { first, shown };
}
