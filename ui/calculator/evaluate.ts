// Evaluation of a parsed slot into calculator values, and the two entry points
// the engine calls: `evaluate_expression` and `solve_equation`.

import { CalcError, mathError } from "./errors";
import {
  exact_from_decimal_text,
  exact_from_float,
  exInt,
  fraction_from_float,
  type AngleUnit,
  type CalcValue,
  type TrigKind,
} from "./exact";
import type { Slot, VarName } from "./expr";
import { constantById } from "./constants";
import { conversionById, engineeringSymbol } from "./conversions";
import * as fn from "./functions";
import {
  checkDeadline,
  deadlineIn,
  differentiate,
  findRoot,
  integrate,
  INTEGRAL_DEADLINE_MS,
  roundSolution,
  snapZero,
  SOLVE_DEADLINE_MS,
  sumSeries,
  SUM_DEADLINE_MS,
  type Deadline,
} from "./numeric";
import { parseSlot, type Node } from "./parse";

export interface Env {
  angle: AngleUnit;
  vars: Record<VarName, CalcValue>;
  ans: CalcValue;
  /** The display setup `Rnd` rounds by. */
  display: { fmt: fn.NumberFormat; digits: number };
  deadline?: Deadline;
  /** Milliseconds of a monotonic clock; the deadlines of ∫, Σ and SOLVE are read from it. */
  now?: () => number;
  /** Uniform in [0, 1), for Ran# and RanInt#. */
  random?: () => number;
}

export type EvalResult =
  | { kind: "value"; value: CalcValue }
  | { kind: "pair"; labels: [string, string]; values: [CalcValue, CalcValue] }
  | { kind: "assign"; variable: VarName; value: CalcValue };

interface Ctx extends fn.FnContext {
  env: Env;
  now: () => number;
  deadline?: Deadline;
  /** The bound X inside ∫, d/dx and Σ. */
  x?: CalcValue;
  ticks: { n: number };
}

const defaultNow = () => performance.now();

function context(env: Env): Ctx {
  return {
    env,
    exact: true,
    angle: env.angle,
    display: env.display,
    random: env.random ?? Math.random,
    now: env.now ?? defaultNow,
    deadline: env.deadline,
    ticks: { n: 0 },
  };
}

const TRIG: Record<string, [TrigKind, boolean]> = {
  "sin(": ["sin", false],
  "cos(": ["cos", false],
  "tan(": ["tan", false],
  "sin⁻¹(": ["sin", true],
  "cos⁻¹(": ["cos", true],
  "tan⁻¹(": ["tan", true],
};

function evalNode(node: Node, c: Ctx): CalcValue {
  // The clock is read on every 256th node: cheap enough for a million-term Σ.
  if (c.deadline && (++c.ticks.n & 255) === 0) checkDeadline(c.deadline);
  switch (node.k) {
    case "num":
      // Values are never changed in place, so a number's value is made once per parse.
      if (c.exact) return (node.exact ??= fn.finish(parseFloat(node.text), exact_from_decimal_text(node.text)));
      return (node.float ??= fn.finish(parseFloat(node.text), null, false));
    case "var":
      if (node.name === "X" && c.x) return c.x;
      return c.env.vars[node.name] ?? fn.ZERO;
    case "const":
      return constant(node.id, node.at.slot, node.at.index, c);
    case "ans":
      return c.env.ans;
    case "ran":
      return fn.randomThousandths(c);
    case "neg":
      return fn.neg(evalNode(node.a, c));
    case "bin":
      return binary(node.op, evalNode(node.a, c), evalNode(node.b, c), c);
    case "post":
      return postfix(node.op, evalNode(node.a, c), c);
    case "pow":
      return fn.power(evalNode(node.a, c), evalNode(node.exp, c), c);
    case "e10": {
      const scale = fn.power({ v: 10, ex: exInt(10) }, evalNode(node.exp, c), c);
      return node.a ? fn.mul(evalNode(node.a, c), scale, c) : scale;
    }
    case "dms":
      return sexagesimal(
        node.parts.map((p) => evalNode(p, c)),
        c,
      );
    case "call":
      return call(node.fn, node.args, c)[0];
    case "tmpl":
      return template(node, c);
    case "eq":
      return fn.sub(evalNode(node.a, c), evalNode(node.b, c), c);
  }
}

function constant(id: string, slot: Slot, index: number, c: Ctx): CalcValue {
  if (id === "π") return fn.PI;
  if (id === "e") return fn.E;
  const entry = constantById(id.slice(2));
  if (!entry) throw new CalcError("Syntax", slot, index);
  return fn.finish(Number(entry.value), c.exact ? exact_from_decimal_text(entry.value) : null, c.exact);
}

function binary(op: string, a: CalcValue, b: CalcValue, c: Ctx): CalcValue {
  switch (op) {
    case "+":
      return fn.add(a, b, c);
    case "-":
      return fn.sub(a, b, c);
    case "÷":
      return fn.div(a, b, c);
    case "nPr":
    case "nCr":
      return fn.combinatorics(op, a, b, c);
    default:
      return fn.mul(a, b, c);
  }
}

const UNIT_MARKS: Record<string, AngleUnit> = { "°u": "DEG", r: "RAD", g: "GRA" };

function postfix(op: string, a: CalcValue, c: Ctx): CalcValue {
  switch (op) {
    case "²":
      return fn.mul(a, a, c);
    case "³":
      return fn.mul(fn.mul(a, a, c), a, c);
    case "⁻¹":
      return fn.div({ v: 1, ex: exInt(1) }, a, c);
    case "!":
      return fn.factorial(a, c);
    case "%":
      return fn.div(a, { v: 100, ex: exInt(100) }, c);
  }
  if (op in UNIT_MARKS) return fn.convertAngle(a, UNIT_MARKS[op], c);
  if (op.startsWith("k:")) {
    const symbol = engineeringSymbol(op.slice(2));
    if (!symbol) throw mathError();
    return fn.mul(a, fn.powerOfTen(symbol.power, c), c);
  }
  return convert(op.slice(2), a, c);
}

function convert(id: string, a: CalcValue, c: Ctx): CalcValue {
  const entry = conversionById(id);
  if (!entry) throw mathError();
  const nine = { v: 9, ex: exInt(9) };
  const five = { v: 5, ex: exInt(5) };
  const thirtyTwo = { v: 32, ex: exInt(32) };
  if (entry.factor === "F>C") return fn.div(fn.mul(fn.sub(a, thirtyTwo, c), five, c), nine, c);
  if (entry.factor === "C>F") return fn.add(fn.div(fn.mul(a, nine, c), five, c), thirtyTwo, c);
  const { num, den } = entry.factor;
  const factor = fn.div(
    { v: Number(num), ex: exact_from_decimal_text(num) },
    { v: Number(den), ex: exact_from_decimal_text(den) },
    c,
  );
  return fn.mul(a, factor, c);
}

function sexagesimal(parts: CalcValue[], c: Ctx): CalcValue {
  const [degrees, minutes, seconds] = parts;
  let rest = fn.ZERO;
  if (minutes) rest = fn.div(minutes, { v: 60, ex: exInt(60) }, c);
  if (seconds) rest = fn.add(rest, fn.div(seconds, { v: 3600, ex: exInt(3600) }, c), c);
  return degrees.v < 0 ? fn.sub(degrees, rest, c) : fn.add(degrees, rest, c);
}

/** Evaluates a function call; Pol and Rec answer two values, the others one. */
function call(name: string, args: Node[], c: Ctx): CalcValue[] {
  const v = args.map((a) => evalNode(a, c));
  if (name in TRIG) {
    const [kind, inverse] = TRIG[name];
    return [inverse ? fn.inverseTrig(kind, v[0], c) : fn.trig(kind, v[0], c)];
  }
  switch (name) {
    case "log(":
      return [fn.log10(v[0], c)];
    case "ln(":
      return [fn.ln(v[0], c)];
    case "Pol(":
      return fn.polar(v[0], v[1], c);
    case "Rec(":
      return fn.rectangular(v[0], v[1], c);
    case "Rnd(":
      return [fn.roundAsDisplayed(v[0], c)];
    case "RanInt#(":
      return [fn.randomInteger(v[0], v[1], c)];
    case "GCD(":
    case "LCM(":
      return [fn.gcdLcm(name.slice(0, 3) as "GCD" | "LCM", v[0], v[1], c)];
    case "Int(":
    case "Intg(":
      return [fn.integerPart(name.slice(0, -1) as "Int" | "Intg", v[0], c)];
    default:
      return [fn.hyperbolic(name.slice(0, -1), v[0])];
  }
}

/**
 * The body of ∫, d/dx or Σ as a function of the bound X, evaluated as floats.
 * One context is made per call and changed in place per point: a fresh object
 * per point would cost more than the body itself.
 */
function bodyAt(body: Node, c: Ctx, deadline: Deadline): (x: number) => number {
  const inner: Ctx = { ...c, exact: false, deadline };
  return (x) => {
    inner.x = { v: x, ex: null };
    return evalNode(body, inner).v;
  };
}

/** ∫ and d/dx results: snapped to 0 and given the continued-fraction exact form. */
function numericResult(v: number, c: Ctx): CalcValue {
  const snapped = snapZero(v);
  return fn.finish(snapped, c.exact ? fraction_from_float(snapped) : null, c.exact);
}

function template(node: Extract<Node, { k: "tmpl" }>, c: Ctx): CalcValue {
  const s = node.slots;
  switch (node.kind) {
    case "frac":
      return fn.div(evalNode(s[0], c), evalNode(s[1], c), c);
    case "mixed": {
      const whole = evalNode(s[0], c);
      const part = fn.div(evalNode(s[1], c), evalNode(s[2], c), c);
      return whole.v < 0 ? fn.sub(whole, part, c) : fn.add(whole, part, c);
    }
    case "sqrt":
      return fn.sqrt(evalNode(s[0], c), c);
    case "cbrt":
      return fn.cbrt(evalNode(s[0], c), c);
    case "root":
      return fn.nthRoot(evalNode(s[0], c), evalNode(s[1], c), c);
    case "logb":
      return fn.logBase(evalNode(s[0], c), evalNode(s[1], c), c);
    case "pow10":
      return fn.power({ v: 10, ex: exInt(10) }, evalNode(s[0], c), c);
    case "powe":
      return fn.power(fn.E, evalNode(s[0], c), c);
    case "abs": {
      const a = evalNode(s[0], c);
      return a.v < 0 ? fn.neg(a) : a;
    }
    case "integ": {
      const a = evalNode(s[1], c);
      const b = evalNode(s[2], c);
      const deadline = deadlineIn(c.now, INTEGRAL_DEADLINE_MS, c.deadline);
      return numericResult(integrate(bodyAt(s[0], c, deadline), a.v, b.v, deadline), c);
    }
    case "deriv": {
      const a = evalNode(s[1], c);
      const deadline = deadlineIn(c.now, INTEGRAL_DEADLINE_MS, c.deadline);
      return numericResult(differentiate(bodyAt(s[0], c, deadline), a.v, deadline), c);
    }
    case "sum":
      return series(s, c);
    default:
      throw new CalcError("Syntax");
  }
}

function series(s: Node[], c: Ctx): CalcValue {
  const start = evalNode(s[1], c);
  const end = evalNode(s[2], c);
  if (!fn.isWhole(start.v) || !fn.isWhole(end.v)) throw mathError();
  const from = Math.round(start.v);
  const to = Math.round(end.v);
  if (to < from) throw mathError();
  const deadline = deadlineIn(c.now, SUM_DEADLINE_MS, c.deadline);
  const inner: Ctx = { ...c, deadline };
  const term = (k: number, exact: boolean) => {
    inner.exact = exact && c.exact;
    inner.x = { v: k, ex: inner.exact ? exInt(k) : null };
    return evalNode(s[0], inner);
  };
  const total = sumSeries(term, from, to, deadline);
  return fn.finish(total.v, total.ex, c.exact);
}

/**
 * Evaluates the root slot. A whole `Pol(` or `Rec(` call answers its two labelled
 * values; where assignment is allowed, "<variable> = …" answers the value and
 * names the variable.
 */
export function evaluate_expression(root: Slot, env: Env, allowAssignment = false): EvalResult {
  const node = parseSlot(root, allowAssignment);
  const c = context(env);
  if (node.k === "eq") {
    if (node.a.k !== "var") throw new CalcError("Syntax", node.at.slot, node.at.index);
    return { kind: "assign", variable: node.a.name, value: evalNode(node.b, c) };
  }
  if (node.k === "call" && (node.fn === "Pol(" || node.fn === "Rec(")) {
    const [a, b] = call(node.fn, node.args, c);
    return { kind: "pair", labels: node.fn === "Pol(" ? ["r", "θ"] : ["x", "y"], values: [a, b] };
  }
  return { kind: "value", value: evalNode(node, c) };
}

export interface Solution {
  x: number;
  /** Left side minus right side at x. */
  lr: number;
}

/** SOLVE: a root of left − right (or of the expression) in `variable`, starting from `start`. */
export function solve_equation(root: Slot, env: Env, start: number, variable: VarName): Solution {
  const node = parseSlot(root, true);
  const c = context(env);
  const deadline = deadlineIn(c.now, SOLVE_DEADLINE_MS, c.deadline);
  const vars = { ...env.vars };
  const inner: Ctx = { ...c, env: { ...env, vars }, exact: false, deadline };
  const f = (x: number): number | null => {
    vars[variable] = { v: x, ex: null };
    try {
      return evalNode(node, inner).v;
    } catch (error) {
      if (error instanceof CalcError && error.kind === "Time Out") throw error;
      if (error instanceof CalcError) return null;
      throw error;
    }
  };
  const raw = findRoot(f, start, deadline);
  const found = roundSolution(raw);
  const lr = f(found) ?? f(raw) ?? 0;
  return { x: found, lr: snapZero(lr) };
}

/** The exact form the engine gives a float it stores (a solved x, a memory sum). */
export function storedValue(v: number): CalcValue {
  return { v, ex: exact_from_float(v) };
}
