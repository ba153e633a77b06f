// The key table: each key's cap, its SHIFT and ALPHA legends and what it does
// in each of the three layers.

import type { TemplateName, VarName } from "./expr";

export type Command =
  | "AC"
  | "OFF"
  | "DEL"
  | "INS"
  | "UNDO"
  | "EQ"
  | "APPROX"
  | "SD"
  | "FRAC_MODE"
  | "ENG"
  | "ENG_LEFT"
  | "DMS"
  | "FACT"
  | "STO"
  | "RECALL"
  | "M_PLUS"
  | "M_MINUS"
  | "CALC"
  | "SOLVE"
  | "OPTN"
  | "CONST"
  | "CONV"
  | "RESET"
  | "QR";

export type Action =
  | { t: "ins"; ch: string }
  | { t: "tpl"; name: TemplateName }
  | { t: "cmd"; cmd: Command }
  | { t: "toast"; text: string };

export type Layer = "plain" | "shift" | "alpha";

export interface KeyDef {
  cap: string;
  shiftLegend?: string;
  alphaLegend?: string;
  plain?: Action;
  shift?: Action;
  alpha?: Action;
}

const ins = (ch: string): Action => ({ t: "ins", ch });
const tpl = (name: TemplateName): Action => ({ t: "tpl", name });
const cmd = (c: Command): Action => ({ t: "cmd", cmd: c });

export const KEYS = {
  optn: { cap: "OPTN", shiftLegend: "QR", plain: cmd("OPTN"), shift: cmd("QR") },
  calc: {
    cap: "CALC",
    shiftLegend: "SOLVE",
    alphaLegend: "=",
    plain: cmd("CALC"),
    shift: cmd("SOLVE"),
    alpha: ins("="),
  },
  integ: {
    cap: "∫",
    shiftLegend: "d/dx",
    alphaLegend: ":",
    plain: tpl("integ"),
    shift: tpl("deriv"),
    alpha: { t: "toast", text: "Multi-statements aren't supported" },
  },
  x: { cap: "x", shiftLegend: "Σ", plain: ins("X"), shift: tpl("sum") },
  frac: { cap: "▭⁄▭", shiftLegend: "▭▭⁄▭", plain: tpl("frac"), shift: tpl("mixed") },
  sqrt: { cap: "√▭", shiftLegend: "∛▭", plain: tpl("sqrt"), shift: tpl("cbrt") },
  sq: { cap: "x²", shiftLegend: "x³", plain: ins("²"), shift: ins("³") },
  pow: { cap: "x^▭", shiftLegend: "▭√▭", plain: tpl("pow"), shift: tpl("root") },
  logb: { cap: "log▭▭", shiftLegend: "10^▭", plain: tpl("logb"), shift: tpl("pow10") },
  ln: { cap: "ln", shiftLegend: "e^▭", plain: ins("ln("), shift: tpl("powe") },
  neg: { cap: "(−)", shiftLegend: "log", alphaLegend: "A", plain: ins("neg"), shift: ins("log("), alpha: ins("A") },
  dms: { cap: "° ′ ″", shiftLegend: "FACT", alphaLegend: "B", plain: cmd("DMS"), shift: cmd("FACT"), alpha: ins("B") },
  inv: { cap: "x⁻¹", shiftLegend: "x!", alphaLegend: "C", plain: ins("⁻¹"), shift: ins("!"), alpha: ins("C") },
  sin: {
    cap: "sin",
    shiftLegend: "sin⁻¹",
    alphaLegend: "D",
    plain: ins("sin("),
    shift: ins("sin⁻¹("),
    alpha: ins("D"),
  },
  cos: {
    cap: "cos",
    shiftLegend: "cos⁻¹",
    alphaLegend: "E",
    plain: ins("cos("),
    shift: ins("cos⁻¹("),
    alpha: ins("E"),
  },
  tan: {
    cap: "tan",
    shiftLegend: "tan⁻¹",
    alphaLegend: "F",
    plain: ins("tan("),
    shift: ins("tan⁻¹("),
    alpha: ins("F"),
  },
  sto: { cap: "STO", shiftLegend: "RECALL", plain: cmd("STO"), shift: cmd("RECALL") },
  eng: { cap: "ENG", shiftLegend: "←", plain: cmd("ENG"), shift: cmd("ENG_LEFT") },
  lp: { cap: "(", shiftLegend: "Abs", plain: ins("("), shift: tpl("abs") },
  rp: { cap: ")", shiftLegend: ";", alphaLegend: "x", plain: ins(")"), shift: ins(","), alpha: ins("X") },
  sd: {
    cap: "S⇔D",
    shiftLegend: "ab/c⇔d/c",
    alphaLegend: "y",
    plain: cmd("SD"),
    shift: cmd("FRAC_MODE"),
    alpha: ins("Y"),
  },
  mplus: {
    cap: "M+",
    shiftLegend: "M−",
    alphaLegend: "M",
    plain: cmd("M_PLUS"),
    shift: cmd("M_MINUS"),
    alpha: ins("M"),
  },
  "7": { cap: "7", shiftLegend: "CONST", plain: ins("7"), shift: cmd("CONST") },
  "8": { cap: "8", shiftLegend: "CONV", plain: ins("8"), shift: cmd("CONV") },
  "9": { cap: "9", shiftLegend: "RESET", plain: ins("9"), shift: cmd("RESET") },
  del: {
    cap: "DEL",
    shiftLegend: "INS",
    alphaLegend: "UNDO",
    plain: cmd("DEL"),
    shift: cmd("INS"),
    alpha: cmd("UNDO"),
  },
  ac: { cap: "AC", shiftLegend: "OFF", plain: cmd("AC"), shift: cmd("OFF") },
  "4": { cap: "4", plain: ins("4") },
  "5": { cap: "5", plain: ins("5") },
  "6": { cap: "6", plain: ins("6") },
  "1": { cap: "1", plain: ins("1") },
  "2": { cap: "2", plain: ins("2") },
  "3": { cap: "3", plain: ins("3") },
  mul: { cap: "×", shiftLegend: "nPr", plain: ins("×"), shift: ins("nPr") },
  div: { cap: "÷", shiftLegend: "nCr", plain: ins("÷"), shift: ins("nCr") },
  add: { cap: "+", shiftLegend: "Pol", plain: ins("+"), shift: ins("Pol(") },
  sub: { cap: "−", shiftLegend: "Rec", plain: ins("-"), shift: ins("Rec(") },
  "0": { cap: "0", shiftLegend: "Rnd", plain: ins("0"), shift: ins("Rnd(") },
  dot: {
    cap: ",",
    shiftLegend: "Ran#",
    alphaLegend: "RanInt",
    plain: ins("."),
    shift: ins("Ran#"),
    alpha: ins("RanInt#("),
  },
  e10: { cap: "×10ˣ", shiftLegend: "π", alphaLegend: "e", plain: tpl("e10"), shift: ins("π"), alpha: ins("e") },
  ans: { cap: "Ans", shiftLegend: "%", plain: ins("Ans"), shift: ins("%") },
  eq: { cap: "=", shiftLegend: "≈", plain: cmd("EQ"), shift: cmd("APPROX") },
} satisfies Record<string, KeyDef>;

export type FieldKey = keyof typeof KEYS;
export type SpecialKey = "shift" | "alpha" | "menu" | "on" | "up" | "down" | "left" | "right";
export type KeyId = FieldKey | SpecialKey;

export function keyAction(key: KeyId, layer: Layer): Action | undefined {
  const def = (KEYS as Record<string, KeyDef>)[key];
  return def?.[layer];
}

/** The variable each key names for STO and RECALL, in any layer. */
export const VARIABLE_KEYS: Partial<Record<KeyId, VarName>> = {
  neg: "A",
  dms: "B",
  inv: "C",
  sin: "D",
  cos: "E",
  tan: "F",
  rp: "X",
  x: "X",
  sd: "Y",
  mplus: "M",
};

export const DIGIT_KEYS: Partial<Record<KeyId, number>> = {
  "1": 1,
  "2": 2,
  "3": 3,
  "4": 4,
  "5": 5,
  "6": 6,
  "7": 7,
  "8": 8,
  "9": 9,
  "0": 0,
};

/** How a variable is written in messages: X and Y as x and y. */
export function variableLabel(v: VarName): string {
  return v === "X" ? "x" : v === "Y" ? "y" : v;
}
