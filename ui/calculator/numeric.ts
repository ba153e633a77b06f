// The numeric methods behind ∫, d/dx, Σ and SOLVE. They run on the page's
// thread, so each one is bounded by a deadline read from an injected clock
// and by a count, and gives up with a Time Out instead of freezing the page.

import { CalcError } from "./errors";
import { addFractions, asRational, exAdd, exRational, type CalcValue, type Exact, type Rational } from "./exact";

export interface Deadline {
  now(): number;
  /** The time past which the work is a Time Out, on the same clock. */
  at: number;
}

export function checkDeadline(deadline: Deadline | undefined): void {
  if (deadline && deadline.now() > deadline.at) throw new CalcError("Time Out");
}

/** A deadline ms from now, never later than an outer one. */
export function deadlineIn(now: () => number, ms: number, outer?: Deadline): Deadline {
  const at = now() + ms;
  return { now, at: outer ? Math.min(outer.at, at) : at };
}

export const INTEGRAL_DEADLINE_MS = 2500;
export const SUM_DEADLINE_MS = 2500;
export const SOLVE_DEADLINE_MS = 3000;

/** Results of ∫ and d/dx below this are 0. */
export const SNAP_ZERO = 1e-13;

// ---- adaptive Gauss–Kronrod 7/15 ----

export const INTEGRAL_TOLERANCE = 1e-12;
export const INTEGRAL_MIN_WIDTH_SHARE = 1e-6;
export const INTEGRAL_MAX_DEPTH = 40;
export const INTEGRAL_MAX_PANELS = 4000;

// Kronrod nodes from the outside in (the last is the centre); the odd ones are the Gauss nodes.
const XGK = [
  0.9914553711208126, 0.9491079123427585, 0.8648644233597691, 0.7415311855993945, 0.5860872354676911,
  0.4058451513773972, 0.20778495500789848, 0,
];
const WGK = [
  0.022935322010529224, 0.06309209262997856, 0.10479001032225019, 0.14065325971552592, 0.1690047266392679,
  0.19035057806478542, 0.20443294007529889, 0.20948214108472782,
];
const WG = [0.1294849661688697, 0.27970539148927664, 0.3818300505051189, 0.4179591836734694];

function gaussKronrod(f: (x: number) => number, a: number, b: number): { k: number; g: number } {
  const half = (b - a) / 2;
  const mid = (a + b) / 2;
  const fc = f(mid);
  let k = fc * WGK[7];
  let g = fc * WG[3];
  for (let j = 0; j < 7; j++) {
    const dx = half * XGK[j];
    const pair = f(mid - dx) + f(mid + dx);
    k += WGK[j] * pair;
    if (j % 2 === 1) g += WG[(j - 1) / 2] * pair;
  }
  return { k: k * half, g: g * half };
}

interface Panel {
  a: number;
  b: number;
  depth: number;
}

/** ∫ f from a to b; f throws for a point it cannot take. */
export function integrate(f: (x: number) => number, a: number, b: number, deadline?: Deadline): number {
  if (a === b) return 0;
  const lo = Math.min(a, b);
  const hi = Math.max(a, b);
  const whole = hi - lo;
  const stack: Panel[] = [{ a: lo, b: hi, depth: 0 }];
  let panels = 0;
  // Neumaier's compensated sum: thousands of small panels must not lose digits.
  let total = 0;
  let carry = 0;
  while (stack.length > 0) {
    const panel = stack.pop()!;
    if (++panels > INTEGRAL_MAX_PANELS) throw new CalcError("Time Out");
    checkDeadline(deadline);
    const { k, g } = gaussKronrod(f, panel.a, panel.b);
    const share = Math.max((panel.b - panel.a) / whole, INTEGRAL_MIN_WIDTH_SHARE);
    if (Math.abs(k - g) <= INTEGRAL_TOLERANCE * Math.max(1, Math.abs(k)) * share || panel.depth >= INTEGRAL_MAX_DEPTH) {
      const t = total + k;
      carry += Math.abs(total) >= Math.abs(k) ? total - t + k : k - t + total;
      total = t;
    } else {
      const m = (panel.a + panel.b) / 2;
      stack.push({ a: m, b: panel.b, depth: panel.depth + 1 }, { a: panel.a, b: m, depth: panel.depth + 1 });
    }
  }
  const sum = total + carry;
  return a > b ? -sum : sum;
}

// ---- Ridders' extrapolation ----

export const DERIVATIVE_FIRST_STEP = 0.05;
export const DERIVATIVE_STEP_DIVISOR = 1.4;
export const DERIVATIVE_COLUMNS = 10;
export const DERIVATIVE_SAFE = 2;
export const DERIVATIVE_MAX_ERROR = 1e-4;

/** f′(a) from central differences extrapolated to a zero step. */
export function differentiate(f: (x: number) => number, a: number, deadline?: Deadline): number {
  const factor = DERIVATIVE_STEP_DIVISOR * DERIVATIVE_STEP_DIVISOR;
  let h = DERIVATIVE_FIRST_STEP * Math.max(1, Math.abs(a));
  const table: number[][] = [[(f(a + h) - f(a - h)) / (2 * h)]];
  let best = table[0][0];
  let err = Infinity;
  for (let i = 1; i < DERIVATIVE_COLUMNS; i++) {
    checkDeadline(deadline);
    h /= DERIVATIVE_STEP_DIVISOR;
    const row = [(f(a + h) - f(a - h)) / (2 * h)];
    let fac = factor;
    for (let j = 1; j <= i; j++) {
      row[j] = (row[j - 1] * fac - table[i - 1][j - 1]) / (fac - 1);
      fac *= factor;
      const e = Math.max(Math.abs(row[j] - row[j - 1]), Math.abs(row[j] - table[i - 1][j - 1]));
      if (e <= err) {
        err = e;
        best = row[j];
      }
    }
    table.push(row);
    if (Math.abs(row[i] - table[i - 1][i - 1]) >= DERIVATIVE_SAFE * err) break;
  }
  if (!Number.isFinite(best) || !(err <= DERIVATIVE_MAX_ERROR * Math.max(1, Math.abs(best)))) {
    throw new CalcError("Math");
  }
  return best;
}

// ---- Σ ----

export const SUM_MAX_TERMS = 1_000_000;
/** Beyond this many terms after the start the exact sum is given up. */
export const SUM_EXACT_TERMS = 2000;

/**
 * Σ term(k) for k from start to end. `term` is told whether an exact form is
 * still wanted; once the exact sum is given up, terms are evaluated as floats.
 */
export function sumSeries(
  term: (k: number, exact: boolean) => CalcValue,
  start: number,
  end: number,
  deadline?: Deadline,
): CalcValue {
  if (end - start + 1 > SUM_MAX_TERMS) throw new CalcError("Time Out");
  let exact: Exact | null = end - start <= SUM_EXACT_TERMS ? [] : null;
  // Rational terms are added as one fraction, the common case of a long exact sum.
  let fraction: Rational | null = exact ? { n: 0n, d: 1n } : null;
  let total = 0;
  let carry = 0;
  for (let k = start; k <= end; k++) {
    if ((k - start) % 256 === 0) checkDeadline(deadline);
    const value = term(k, exact !== null);
    const t = total + value.v;
    carry += Math.abs(total) >= Math.abs(value.v) ? total - t + value.v : value.v - t + total;
    total = t;
    if (exact === null) continue;
    if (!value.ex) {
      exact = null;
      continue;
    }
    const r = fraction && asRational(value.ex);
    if (fraction && r) fraction = addFractions(fraction.n, fraction.d, r.n, r.d);
    else {
      if (fraction) exact = exAdd(exact, exRational(fraction.n, fraction.d));
      fraction = null;
      exact = exAdd(exact, value.ex);
    }
  }
  if (exact && fraction) exact = exAdd(exact, exRational(fraction.n, fraction.d));
  return { v: total + carry, ex: exact };
}

// ---- SOLVE ----

export const NEWTON_MAX_STEPS = 120;
export const NEWTON_DIFF_STEP = 1e-7;
export const NEWTON_MIN_DAMPING = 1e-4;
export const NEWTON_STEP_TOLERANCE = 1e-14;
export const NEWTON_F_TOLERANCE = 1e-15;
export const NEWTON_ACCEPT = 1e-11;
export const SCAN_ROUNDS = 400;
export const SCAN_FIRST_STEP = 0.001;
export const SCAN_GROWTH = 1.12;
export const BISECTION_MAX_HALVINGS = 200;
export const BISECTION_WIDTH = 1e-14;
export const BISECTION_ACCEPT = 1e-6;

/** f(x), or null where f cannot be evaluated. */
export type Objective = (x: number) => number | null;

function newton(f: Objective, x0: number, deadline?: Deadline): { x: number; fx: number | null } {
  let x = x0;
  let fx = f(x);
  if (fx === null) return { x, fx };
  for (let step = 0; step < NEWTON_MAX_STEPS; step++) {
    if (fx === 0) break;
    checkDeadline(deadline);
    const h = NEWTON_DIFF_STEP * Math.max(1, Math.abs(x));
    const up = f(x + h);
    const down = f(x - h);
    if (up === null || down === null) break;
    const slope = (up - down) / (2 * h);
    if (!Number.isFinite(slope) || slope === 0) break;
    const dx = fx / slope;
    let damping = 1;
    let next: number | null = null;
    let fnext: number | null = null;
    while (damping >= NEWTON_MIN_DAMPING) {
      const candidate = x - damping * dx;
      const fc = f(candidate);
      if (fc !== null && Math.abs(fc) < Math.abs(fx)) {
        next = candidate;
        fnext = fc;
        break;
      }
      damping /= 2;
    }
    if (next === null || fnext === null) break;
    const moved = Math.abs(next - x);
    x = next;
    fx = fnext;
    if (moved <= NEWTON_STEP_TOLERANCE * Math.max(1, Math.abs(x)) || Math.abs(fx) < NEWTON_F_TOLERANCE) break;
  }
  return { x, fx };
}

/** Halves [a, b] (f changes sign across it); null ends the search without an answer. */
function bisect(f: Objective, a: number, fa: number, b: number, deadline?: Deadline): { x: number; fx: number } | null {
  let lo = a;
  let flo = fa;
  let hi = b;
  for (let i = 0; i < BISECTION_MAX_HALVINGS; i++) {
    const mid = (lo + hi) / 2;
    if (Math.abs(hi - lo) <= BISECTION_WIDTH * Math.max(1, Math.abs(mid))) break;
    checkDeadline(deadline);
    const fm = f(mid);
    if (fm === null) return null;
    if (fm === 0) return { x: mid, fx: 0 };
    if (Math.sign(fm) === Math.sign(flo)) {
      lo = mid;
      flo = fm;
    } else hi = mid;
  }
  const mid = (lo + hi) / 2;
  const fm = f(mid);
  return fm === null ? null : { x: mid, fx: fm };
}

function bracketScan(f: Objective, x0: number, deadline?: Deadline): number | null {
  const f0 = f(x0);
  const accept = BISECTION_ACCEPT * (f0 === null ? 1 : Math.max(1, Math.abs(f0)));
  let ref = x0;
  let fref = f0;
  for (let k = 0; k < SCAN_ROUNDS; k++) {
    checkDeadline(deadline);
    const s = Math.max(1, Math.abs(x0)) * SCAN_FIRST_STEP * SCAN_GROWTH ** k;
    for (const x of [x0 + s, x0 - s]) {
      const fx = f(x);
      if (fx === 0) return x;
      if (fx === null || fref === null || Math.sign(fx) === Math.sign(fref)) continue;
      const found = bisect(f, ref, fref, x, deadline);
      if (!found) return null;
      if (Math.abs(found.fx) < accept) return found.x;
    }
    ref = x0 + s;
    fref = f(ref);
  }
  return null;
}

/** A root of f near x0: Newton, then a widening bracket scan with bisection. */
export function findRoot(f: Objective, x0: number, deadline?: Deadline): number {
  const n = newton(f, x0, deadline);
  if (n.fx !== null && Math.abs(n.fx) < NEWTON_ACCEPT) return n.x;
  const x = bracketScan(f, x0, deadline);
  if (x === null) throw new CalcError("Can't Solve");
  return x;
}

/** x rounded to 15 significant digits; tiny values become 0. */
export function roundSolution(x: number): number {
  if (Math.abs(x) < 1e-14) return 0;
  return Number(x.toPrecision(15));
}

export function snapZero(x: number): number {
  return Math.abs(x) < SNAP_ZERO ? 0 : x;
}
