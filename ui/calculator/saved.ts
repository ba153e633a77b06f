// The saved state under "tn.calc.v3": setup, variables, Ans and the newest 15
// history entries. Reading takes each field only when it is valid and ignores
// everything else, so a damaged entry can never break the calculator.

import { term, type CalcValue, type Exact } from "./exact";
import { fromStored, toStored, VARIABLES, type VarName } from "./expr";
import { ANGLE_UNITS, IO_MODES, NUMBER_FORMATS, type HistoryEntry, type Setup } from "./state";

export const SAVED_STATE_KEY = "tn.calc.v3";
export const SAVED_HISTORY = 15;

/** The parts of the engine the saved state reads and writes. */
export interface SavedStateHolder {
  settings: Setup;
  vars: Record<VarName, CalcValue>;
  ans: CalcValue;
  history: HistoryEntry[];
}

type ValueJson = { v: number; ex: [string, string, string, number, number][] | null };

function valueToJson(value: CalcValue): ValueJson {
  return {
    v: value.v,
    ex: value.ex && value.ex.map((t) => [t.n.toString(), t.d.toString(), t.rad.toString(), t.pi, t.ee]),
  };
}

export function savedStateText(calc: SavedStateHolder): string {
  const vars = Object.fromEntries(VARIABLES.map((v) => [v, valueToJson(calc.vars[v])]));
  const history = calc.history
    .filter((h) => !h.multi)
    .slice(-SAVED_HISTORY)
    .map((h) => ({ expr: toStored(h.expr), val: valueToJson(h.val) }));
  return JSON.stringify({ settings: calc.settings, vars, ans: valueToJson(calc.ans), history });
}

const isRecord = (x: unknown): x is Record<string, unknown> => typeof x === "object" && x !== null && !Array.isArray(x);
const WHOLE_TEXT = /^-?\d+$/;

function exactFromJson(data: unknown): Exact | null {
  if (!Array.isArray(data)) return null;
  const terms: Exact = [];
  for (const t of data) {
    if (!Array.isArray(t) || t.length !== 5) return null;
    const [n, d, rad, pi, ee] = t;
    if (![n, d, rad].every((x) => typeof x === "string" && WHOLE_TEXT.test(x))) return null;
    if (!Number.isInteger(pi) || !Number.isInteger(ee)) return null;
    const made = term(BigInt(n), BigInt(d), BigInt(rad), pi, ee);
    if (made.n !== 0n) terms.push(made);
  }
  return terms;
}

function valueFromJson(data: unknown): CalcValue | null {
  if (!isRecord(data) || typeof data.v !== "number" || !Number.isFinite(data.v)) return null;
  return { v: data.v, ex: exactFromJson(data.ex) };
}

function readSettings(data: unknown, into: Setup): void {
  if (!isRecord(data)) return;
  if (IO_MODES.includes(data.io as never)) into.io = data.io as Setup["io"];
  if (ANGLE_UNITS.includes(data.angle as never)) into.angle = data.angle as Setup["angle"];
  if (NUMBER_FORMATS.includes(data.fmt as never)) into.fmt = data.fmt as Setup["fmt"];
  if (typeof data.digits === "number" && data.digits >= 0 && data.digits <= 9) into.digits = Math.round(data.digits);
  if (data.frac === "dc" || data.frac === "abc") into.frac = data.frac;
}

export function loadSavedState(calc: SavedStateHolder, text: string): void {
  let data: unknown;
  try {
    data = JSON.parse(text);
  } catch {
    return;
  }
  if (!isRecord(data)) return;
  readSettings(data.settings, calc.settings);
  if (isRecord(data.vars)) {
    for (const v of VARIABLES) {
      const value = valueFromJson(data.vars[v]);
      if (value) calc.vars[v] = value;
    }
  }
  const ans = valueFromJson(data.ans);
  if (ans) calc.ans = ans;
  if (Array.isArray(data.history)) {
    for (const entry of data.history) {
      if (!isRecord(entry)) continue;
      const val = valueFromJson(entry.val);
      const expr = fromStored(entry.expr);
      if (val && expr.length > 0) calc.history.push({ expr, val });
    }
  }
}
