// The card's geometry and input maps as plain data and functions: the body's
// coordinate box, where each key sits, the width and text-scale clamps, the
// cursor pad's mapping and the computer keyboard's map.

import type { KeyId, Layer } from "./keys";

export const BODY_W = 267;
export const BODY_H = 565;

export interface Box {
  x: number;
  y: number;
  w: number;
  h: number;
}

export const DISPLAY_BOX: Box = { x: 27.5, y: 84.8, w: 212, h: 83.6 };

export const SILVER_KEYS: { key: KeyId; legend: string; sub?: string; cx: number }[] = [
  { key: "shift", legend: "SHIFT", cx: 34 },
  { key: "alpha", legend: "ALPHA", cx: 69 },
  { key: "menu", legend: "MENU ", sub: "SETUP", cx: 194 },
  { key: "on", legend: "ON", cx: 231 },
];
export const SILVER_Y = 209.5;
export const SILVER_SIZE = 24;

export const PAD = { cx: 132.5, cy: 239.25, rx: 42, ry: 30.75 };
/** Farther than this from the pad's centre (in its own -1 … 1 units) a press is not the pad's. */
export const PAD_OUTER = 1.04;
/** Nearer than this a press is swallowed. */
export const PAD_DEAD = 0.26;

export interface KeyPlace {
  key: KeyId;
  box: Box;
  /** Drawn in the second colour (DEL and AC). */
  accent?: boolean;
}

const TOP_ROW: KeyId[] = ["optn", "calc", "integ", "x"];
const TOP_X = [19.5, 58.5, 176, 216];
const FUNCTION_ROWS: [number, KeyId[]][] = [
  [290.4, ["frac", "sqrt", "sq", "pow", "logb", "ln"]],
  [322.4, ["neg", "dms", "inv", "sin", "cos", "tan"]],
  [354.7, ["sto", "eng", "lp", "rp", "sd", "mplus"]],
];
const NUMBER_ROWS: [number, KeyId[]][] = [
  [388.5, ["7", "8", "9", "del", "ac"]],
  [427.5, ["4", "5", "6", "mul", "div"]],
  [466, ["1", "2", "3", "add", "sub"]],
  [505, ["0", "dot", "e10", "ans", "eq"]],
];

export const KEY_PLACES: KeyPlace[] = [
  ...TOP_ROW.map((key, i) => ({ key, box: { x: TOP_X[i], y: 256, w: 30.5, h: 20.5 } })),
  ...FUNCTION_ROWS.flatMap(([y, keys]) =>
    keys.map((key, i) => ({ key, box: { x: 19.5 + 39.34 * i, y, w: 31, h: 17 } })),
  ),
  ...NUMBER_ROWS.flatMap(([y, keys]) =>
    keys.map((key, i) => ({
      key,
      box: { x: 19 + 47.25 * i, y, w: 39.5, h: 25.5 },
      accent: key === "del" || key === "ac",
    })),
  ),
];

/** Space between a key's top and its legends, in body units. */
export const LEGEND_RISE = 9.5;

/** A box as CSS percentages of the body. */
export function percentBox(b: Box): { left: string; top: string; width: string; height: string } {
  const pct = (v: number, of: number) => `${(v / of) * 100}%`;
  return { left: pct(b.x, BODY_W), top: pct(b.y, BODY_H), width: pct(b.w, BODY_W), height: pct(b.h, BODY_H) };
}

export const DEFAULT_WIDTH = 280;
export const MIN_WIDTH = 200;
export const MAX_WIDTH = 420;
/** Room kept above and below the card on a short window. */
const HEIGHT_MARGIN = 28;

export function clampWidth(width: number, windowHeight: number): number {
  return Math.round(
    Math.max(MIN_WIDTH, Math.min(width, MAX_WIDTH, ((windowHeight - HEIGHT_MARGIN) * BODY_W) / BODY_H)),
  );
}

/** The stored width when it is a positive number, else the default; always clamped. */
export function initialWidth(stored: string | null, windowHeight: number): number {
  const n = stored === null ? NaN : Number(stored);
  return clampWidth(n > 0 ? n : DEFAULT_WIDTH, windowHeight);
}

export const DEFAULT_TEXT_SCALE = 1.12;
export const MIN_TEXT_SCALE = 0.85;
export const MAX_TEXT_SCALE = 1.45;
export const TEXT_STEP_BUTTON = 0.08;
export const TEXT_STEP_WHEEL = 0.04;

export function clampTextScale(scale: number): number {
  return Math.round(Math.max(MIN_TEXT_SCALE, Math.min(MAX_TEXT_SCALE, scale)) * 100) / 100;
}

export function initialTextScale(stored: string | null): number {
  const n = stored === null ? NaN : Number(stored);
  return clampTextScale(n > 0 ? n : DEFAULT_TEXT_SCALE);
}

/** The cursor key a press on the pad means: null outside it, "none" in its dead centre. */
export function padKey(dx: number, dy: number): KeyId | "none" | null {
  const d = Math.hypot(dx, dy);
  if (d > PAD_OUTER) return null;
  if (d < PAD_DEAD) return "none";
  if (Math.abs(dx) >= Math.abs(dy)) return dx < 0 ? "left" : "right";
  return dy < 0 ? "up" : "down";
}

/** Keys that repeat while held. */
export const REPEATING = new Set<KeyId>(["del", "up", "down", "left", "right"]);
export const REPEAT_DELAY_MS = 420;
export const REPEAT_EVERY_MS = 70;
export const KEY_FLASH_MS = 110;

/** The computer keyboard: a key, or a layer switched on first and a key. */
export const KEYBOARD: Record<string, [Layer, KeyId]> = {
  ".": ["plain", "dot"],
  ",": ["plain", "dot"],
  ";": ["shift", "rp"],
  "+": ["plain", "add"],
  "-": ["plain", "sub"],
  "*": ["plain", "mul"],
  ":": ["plain", "div"],
  "/": ["plain", "frac"],
  "(": ["plain", "lp"],
  ")": ["plain", "rp"],
  "^": ["plain", "pow"],
  "!": ["shift", "inv"],
  "%": ["shift", "ans"],
  "=": ["plain", "eq"],
  Enter: ["plain", "eq"],
  Backspace: ["plain", "del"],
  Delete: ["plain", "ac"],
  ArrowLeft: ["plain", "left"],
  ArrowRight: ["plain", "right"],
  ArrowUp: ["plain", "up"],
  ArrowDown: ["plain", "down"],
  s: ["plain", "sin"],
  c: ["plain", "cos"],
  t: ["plain", "tan"],
  l: ["plain", "ln"],
  q: ["plain", "sqrt"],
  f: ["plain", "frac"],
  x: ["plain", "x"],
  y: ["alpha", "sd"],
  p: ["shift", "e10"],
  e: ["alpha", "e10"],
  a: ["plain", "ans"],
  ...Object.fromEntries([..."0123456789"].map((d) => [d, ["plain", d as KeyId]])),
};
