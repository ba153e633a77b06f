// The calculator's functions with their domains: powers, roots, logarithms,
// trigonometry in the three angle units, combinatorics and the whole-number
// functions. Each answers a checked calculator value or throws a Math error.

import { bgcd, bpow, digitCount } from "./bigint";
import { mathError } from "./errors";
import {
  asRational,
  combinationsBig,
  COMBINATORICS_MAX,
  exact_from_float,
  exAdd,
  exCbrt,
  exInt,
  exInverseTrig,
  exLn,
  exLog10,
  exMul,
  exNeg,
  exPowRational,
  exRational,
  exRecip,
  exSqrt,
  exTerm,
  exTrig,
  exValue,
  factorialBig,
  FACTORIAL_MAX,
  fraction_from_float,
  isZero,
  permutationsBig,
  term,
  type AngleUnit,
  type CalcValue,
  type Exact,
  type TrigKind,
} from "./exact";

/** Values at or beyond this magnitude are a Math error. */
export const VALUE_LIMIT = 1e100;
/** How near a float must be to a whole number to count as one (relative). */
export const WHOLE_TOLERANCE = 1e-12;
/** Trigonometric and polar results below this are 0. */
export const TRIG_SNAP = 1e-13;

export type NumberFormat = "norm1" | "norm2" | "fix" | "sci";

export interface FnContext {
  exact: boolean;
  angle: AngleUnit;
  random: () => number;
  display: { fmt: NumberFormat; digits: number };
}

/**
 * The checked value of a result: the float is recomputed from the exact form
 * when that is finite (so 0.1 + 0.2 is 0.3), and out-of-range values are a Math error.
 */
export function finish(v: number, ex: Exact | null, exact = true): CalcValue {
  if (!exact) ex = null;
  if (ex) {
    const f = exValue(ex);
    if (Number.isFinite(f)) v = f;
    else ex = null;
  }
  if (!Number.isFinite(v) || Math.abs(v) >= VALUE_LIMIT) throw mathError();
  return { v, ex };
}

export const exactValue = (ex: Exact): CalcValue => finish(0, ex);
export const ZERO: CalcValue = { v: 0, ex: [] };
export const PI: CalcValue = { v: Math.PI, ex: [term(1n, 1n, 1n, 1)] };
export const E: CalcValue = { v: Math.E, ex: [term(1n, 1n, 1n, 0, 1)] };

export function isWhole(v: number): boolean {
  return Math.abs(v - Math.round(v)) <= WHOLE_TOLERANCE * Math.max(1, Math.abs(v));
}

function both(a: CalcValue, b: CalcValue, c: FnContext): [Exact, Exact] | null {
  return c.exact && a.ex && b.ex ? [a.ex, b.ex] : null;
}

export function add(a: CalcValue, b: CalcValue, c: FnContext): CalcValue {
  const ex = both(a, b, c);
  return finish(a.v + b.v, ex && exAdd(ex[0], ex[1]), c.exact);
}

export function sub(a: CalcValue, b: CalcValue, c: FnContext): CalcValue {
  const ex = both(a, b, c);
  return finish(a.v - b.v, ex && exAdd(ex[0], exNeg(ex[1])), c.exact);
}

export function mul(a: CalcValue, b: CalcValue, c: FnContext): CalcValue {
  const ex = both(a, b, c);
  return finish(a.v * b.v, ex && exMul(ex[0], ex[1]), c.exact);
}

export function div(a: CalcValue, b: CalcValue, c: FnContext): CalcValue {
  if (b.v === 0 || (b.ex && isZero(b.ex))) throw mathError();
  const ex = both(a, b, c);
  const r = ex && exRecip(ex[1]);
  return finish(a.v / b.v, ex && r && exMul(ex[0], r), c.exact);
}

export function neg(a: CalcValue): CalcValue {
  return { v: -a.v, ex: a.ex && exNeg(a.ex) };
}

function wholeOrThrow(v: number, min: number, max: number): number {
  if (!isWhole(v)) throw mathError();
  const n = Math.round(v);
  if (n < min || n > max) throw mathError();
  return n;
}

export function factorial(a: CalcValue, c: FnContext): CalcValue {
  const n = wholeOrThrow(a.v, 0, FACTORIAL_MAX);
  return finish(Number(factorialBig(n)), exInt(factorialBig(n)), c.exact);
}

/** nPr and nCr: exact up to n = 200, else a float product that must stay finite. */
export function combinatorics(op: "nPr" | "nCr", a: CalcValue, b: CalcValue, c: FnContext): CalcValue {
  if (!isWhole(a.v) || !isWhole(b.v)) throw mathError();
  const n = Math.round(a.v);
  const r = Math.round(b.v);
  if (r < 0 || r > n || n >= 1e10) throw mathError();
  if (n <= COMBINATORICS_MAX) {
    const big = op === "nPr" ? permutationsBig(n, r) : combinationsBig(n, r);
    return finish(Number(big), exInt(big), c.exact);
  }
  let product = 1;
  if (op === "nPr") {
    for (let i = 0; i < r; i++) {
      product *= n - i;
      if (!Number.isFinite(product)) throw mathError();
    }
  } else {
    const k = Math.min(r, n - r);
    for (let i = 1; i <= k; i++) {
      product = (product * (n - k + i)) / i;
      if (!Number.isFinite(product)) throw mathError();
    }
  }
  return finish(Math.round(product), c.exact ? exact_from_float(Math.round(product)) : null, c.exact);
}

// ---- powers, roots and logarithms ----

const BIG_POWER_MIN = -60;
const BIG_POWER_MAX = 330;
const BIG_POWER_DIGITS = 120;
const ODD_ROOT_MAX = 15;

/** p^k for a rational base and a whole k, while both parts stay below 120 digits. */
function bigPower(base: Exact, k: number): Exact | null {
  const r = asRational(base);
  if (!r || k < BIG_POWER_MIN || k > BIG_POWER_MAX) return null;
  if (r.n === 0n) return k > 0 ? [] : null;
  const m = Math.abs(k);
  // A cheap estimate first, so a huge power is never built only to be thrown away.
  if ((digitCount(r.n) - 1) * m >= BIG_POWER_DIGITS || (digitCount(r.d) - 1) * m >= BIG_POWER_DIGITS) return null;
  const n = bpow(r.n, m);
  const d = bpow(r.d, m);
  if (digitCount(n) >= BIG_POWER_DIGITS || digitCount(d) >= BIG_POWER_DIGITS) return null;
  return k >= 0 ? exRational(n, d) : exRational(d, n);
}

/** The exact power, or null; throws for a negative base under an even root. */
function exactPower(base: CalcValue, exponent: CalcValue): Exact | null {
  const r = exponent.ex && asRational(exponent.ex);
  if (!base.ex || !r) return null;
  if (base.v < 0 && r.d % 2n === 0n) throw mathError();
  if (r.d > 1000n || r.n > 100000n || r.n < -100000n) return null;
  const p = Number(r.n);
  const q = Number(r.d);
  return exPowRational(base.ex, p, q) ?? (q === 1 ? bigPower(base.ex, p) : null);
}

export function power(base: CalcValue, exponent: CalcValue, c: FnContext): CalcValue {
  if ((base.v === 0 || (base.ex && isZero(base.ex))) && exponent.v <= 0) throw mathError();
  if (c.exact) {
    const ex = exactPower(base, exponent);
    if (ex) return finish(Math.pow(base.v, exponent.v), ex);
  }
  if (base.v < 0 && !Number.isInteger(exponent.v)) {
    // Only an odd root of a negative base is real: exponent r/n with n odd.
    for (let n = 3; n <= ODD_ROOT_MAX; n += 2) {
      const r = exponent.v * n;
      if (Math.abs(r - Math.round(r)) <= WHOLE_TOLERANCE * Math.max(1, Math.abs(r))) {
        const magnitude = Math.pow(-base.v, exponent.v);
        return finish(Math.round(r) % 2 === 0 ? magnitude : -magnitude, null, false);
      }
    }
    throw mathError();
  }
  return finish(Math.pow(base.v, exponent.v), null, false);
}

export function sqrt(a: CalcValue, c: FnContext): CalcValue {
  if (a.v < 0) throw mathError();
  return finish(Math.sqrt(a.v), c.exact && a.ex ? exSqrt(a.ex) : null, c.exact);
}

export function cbrt(a: CalcValue, c: FnContext): CalcValue {
  return finish(Math.cbrt(a.v), c.exact && a.ex ? exCbrt(a.ex) : null, c.exact);
}

/** The k-th root of a whole number that is a perfect k-th power. */
function wholeRoot(x: Exact, k: number): Exact | null {
  const r = asRational(x);
  if (!r || r.d !== 1n) return null;
  const m = r.n < 0n ? -r.n : r.n;
  const guess = BigInt(Math.round(Math.pow(Number(m), 1 / k)));
  for (const g of [guess - 1n, guess, guess + 1n]) {
    if (g >= 0n && bpow(g, k) === m) return exInt(r.n < 0n ? -g : g);
  }
  return null;
}

/** The n-th root template: index first, radicand second. */
export function nthRoot(index: CalcValue, x: CalcValue, c: FnContext): CalcValue {
  if (index.v === 0) throw mathError();
  const whole = Number.isInteger(index.v);
  if (x.v < 0 && !(whole && Math.abs(index.v) % 2 === 1)) throw mathError();
  if (c.exact && x.ex && whole) {
    const k = index.v;
    let ex: Exact | null = null;
    if (k === 2) ex = exSqrt(x.ex);
    else if (k === 3) ex = exCbrt(x.ex);
    else if (k >= 1 && k <= 64) ex = wholeRoot(x.ex, k);
    if (ex) return exactValue(ex);
  }
  const magnitude = Math.pow(Math.abs(x.v), 1 / index.v);
  return finish(x.v < 0 ? -magnitude : magnitude, null, false);
}

const LOG_MAX_DENOMINATOR = 6;

/** log_b(x), exact when it is a fraction a/i (i ≤ 6) that the exact power confirms. */
export function logBase(b: CalcValue, x: CalcValue, c: FnContext): CalcValue {
  if (b.v <= 0 || b.v === 1 || x.v <= 0) throw mathError();
  const r = Math.log(x.v) / Math.log(b.v);
  if (c.exact && b.ex && x.ex) {
    for (let i = 1; i <= LOG_MAX_DENOMINATOR; i++) {
      const a = Math.round(r * i);
      if (Math.abs(a / i - r) > WHOLE_TOLERANCE * Math.max(1, Math.abs(r))) continue;
      const guess = exRational(BigInt(a), BigInt(i));
      const back = exactPower(b, exactValue(guess));
      if (back && isZero(exAdd(back, exNeg(x.ex)))) return exactValue(guess);
      break;
    }
  }
  return finish(r, null, false);
}

export function log10(x: CalcValue, c: FnContext): CalcValue {
  if (x.v <= 0) throw mathError();
  const ex = c.exact && x.ex ? exLog10(x.ex) : null;
  if (ex) return exactValue(ex);
  return logBase({ v: 10, ex: exInt(10) }, x, c);
}

export function ln(x: CalcValue, c: FnContext): CalcValue {
  if (x.v <= 0) throw mathError();
  const ex = c.exact && x.ex ? exLn(x.ex) : null;
  return ex ? exactValue(ex) : finish(Math.log(x.v), null, false);
}

// ---- angles and trigonometry ----

/** sin and cos refuse arguments this large (in degrees or gradians; radians below). */
const TRIG_LIMIT_DEG = 9e9;
const TRIG_LIMIT_RAD = ((1e10 * Math.PI) / 180) * 9;
const TAN_MIN_COSINE = 1e-15;
const INVERSE_SLACK = 1e-15;

export function toRadians(v: number, unit: AngleUnit): number {
  if (unit === "DEG") return ((v % 360) * Math.PI) / 180;
  if (unit === "GRA") return ((v % 400) * Math.PI) / 200;
  return v;
}

export function fromRadians(r: number, unit: AngleUnit): number {
  if (unit === "DEG") return (r * 180) / Math.PI;
  if (unit === "GRA") return (r * 200) / Math.PI;
  return r;
}

const snapTrig = (v: number) => (Math.abs(v) < TRIG_SNAP ? 0 : v);

export function trig(kind: TrigKind, x: CalcValue, c: FnContext): CalcValue {
  if (c.exact && x.ex) {
    if (kind === "tan") {
      const cos = exTrig("cos", x.ex, c.angle);
      if (cos && isZero(cos)) throw mathError();
    }
    const ex = exTrig(kind, x.ex, c.angle);
    if (ex) return exactValue(ex);
  }
  const r = toRadians(x.v, c.angle);
  if (kind === "tan") {
    const cos = Math.cos(r);
    if (Math.abs(cos) < TAN_MIN_COSINE) throw mathError();
    return finish(snapTrig(Math.sin(r) / cos), null, false);
  }
  if (Math.abs(x.v) >= (c.angle === "RAD" ? TRIG_LIMIT_RAD : TRIG_LIMIT_DEG)) throw mathError();
  return finish(snapTrig(kind === "sin" ? Math.sin(r) : Math.cos(r)), null, false);
}

export function inverseTrig(kind: TrigKind, x: CalcValue, c: FnContext): CalcValue {
  if (kind !== "tan" && Math.abs(x.v) > 1 + INVERSE_SLACK) throw mathError();
  const ex = c.exact && x.ex ? exInverseTrig(kind, x.ex, c.angle) : null;
  if (ex) return exactValue(ex);
  const clamped = Math.max(-1, Math.min(1, x.v));
  const r = kind === "sin" ? Math.asin(clamped) : kind === "cos" ? Math.acos(clamped) : Math.atan(x.v);
  return finish(fromRadians(r, c.angle), null, false);
}

export function hyperbolic(name: string, x: CalcValue): CalcValue {
  const v = x.v;
  switch (name) {
    case "sinh":
      return finish(Math.sinh(v), null, false);
    case "cosh":
      return finish(Math.cosh(v), null, false);
    case "tanh":
      return finish(Math.tanh(v), null, false);
    case "sinh⁻¹":
      return finish(Math.asinh(v), null, false);
    case "cosh⁻¹":
      if (v < 1) throw mathError();
      return finish(Math.acosh(v), null, false);
    default:
      if (v <= -1 || v >= 1) throw mathError();
      return finish(Math.atanh(v), null, false);
  }
}

const POLAR_PI_DENOMINATOR = 12;

/** Pol(x, y): r and θ. */
export function polar(x: CalcValue, y: CalcValue, c: FnContext): [CalcValue, CalcValue] {
  const squares = add(mul(x, x, c), mul(y, y, c), c);
  const r = sqrt(squares, c);
  const theta = snapTrig(fromRadians(Math.atan2(y.v, x.v), c.angle));
  let thetaEx: Exact | null = null;
  if (c.exact) {
    const share = c.angle === "RAD" ? fraction_from_float(theta / Math.PI) : null;
    const q = share && asRational(share);
    if (q && q.d <= BigInt(POLAR_PI_DENOMINATOR)) thetaEx = exTerm(term(q.n, q.d, 1n, 1));
    else thetaEx = exact_from_float(Number(theta.toPrecision(13)));
  }
  return [finish(snapTrig(r.v), r.ex, c.exact), finish(theta, thetaEx, c.exact)];
}

/** Rec(r, θ): x and y. */
export function rectangular(r: CalcValue, theta: CalcValue, c: FnContext): [CalcValue, CalcValue] {
  const rad = toRadians(theta.v, c.angle);
  const cos = c.exact && theta.ex ? exTrig("cos", theta.ex, c.angle) : null;
  const sin = c.exact && theta.ex ? exTrig("sin", theta.ex, c.angle) : null;
  const exX = cos && r.ex ? exMul(r.ex, cos) : null;
  const exY = sin && r.ex ? exMul(r.ex, sin) : null;
  return [finish(snapTrig(r.v * Math.cos(rad)), exX, c.exact), finish(snapTrig(r.v * Math.sin(rad)), exY, c.exact)];
}

/** Converts an angle given in `from` into the current unit, exactly through 180, 200 and π. */
export function convertAngle(x: CalcValue, from: AngleUnit, c: FnContext): CalcValue {
  if (from === c.angle) return x;
  const perDegree: Record<AngleUnit, Exact> = {
    DEG: exInt(1),
    GRA: exRational(10n, 9n),
    RAD: exTerm(term(1n, 180n, 1n, 1)),
  };
  // x × (units of c.angle per degree) / (units of `from` per degree)
  const factor = exMul(perDegree[c.angle], exRecip(perDegree[from])!)!;
  const fromDegrees = (unit: AngleUnit) => fromRadians(Math.PI / 180, unit);
  const v = (x.v * fromDegrees(c.angle)) / fromDegrees(from);
  return finish(v, c.exact && x.ex ? exMul(x.ex, factor) : null, c.exact);
}

/** Rnd: the value rounded as the display shows it. */
export function roundAsDisplayed(x: CalcValue, c: FnContext): CalcValue {
  const { fmt, digits } = c.display;
  let v: number;
  if (fmt === "fix") v = Number(x.v.toFixed(digits));
  else v = Number(x.v.toPrecision(fmt === "sci" && digits > 0 ? digits : 10));
  return finish(v, c.exact ? exact_from_float(v) : null, c.exact);
}

const WHOLE_FUNCTION_LIMIT = 1e10;

function wholeArgument(x: CalcValue): number {
  if (!isWhole(x.v)) throw mathError();
  const n = Math.round(x.v);
  if (Math.abs(n) >= WHOLE_FUNCTION_LIMIT) throw mathError();
  return n;
}

export function randomInteger(a: CalcValue, b: CalcValue, c: FnContext): CalcValue {
  const lo = wholeArgument(a);
  const hi = wholeArgument(b);
  if (lo > hi) throw mathError();
  const k = lo + Math.floor(c.random() * (hi - lo + 1));
  return finish(k, exInt(k), c.exact);
}

export function gcdLcm(kind: "GCD" | "LCM", a: CalcValue, b: CalcValue, c: FnContext): CalcValue {
  const x = BigInt(Math.abs(wholeArgument(a)));
  const y = BigInt(Math.abs(wholeArgument(b)));
  const g = bgcd(x, y);
  const v = kind === "GCD" ? g : x === 0n || y === 0n ? 0n : (x / g) * y;
  return finish(Number(v), exInt(v), c.exact);
}

/** Int (towards zero) and Intg (floor), exact for rationals. */
export function integerPart(kind: "Int" | "Intg", x: CalcValue, c: FnContext): CalcValue {
  const r = c.exact && x.ex ? asRational(x.ex) : null;
  if (r) {
    let q = r.n / r.d;
    if (kind === "Intg" && r.n < 0n && r.n % r.d !== 0n) q -= 1n;
    return finish(Number(q), exInt(q));
  }
  const v = kind === "Int" ? Math.trunc(x.v) : Math.floor(x.v);
  return finish(v, c.exact ? exact_from_float(v) : null, c.exact);
}

export function powerOfTen(k: number, c: FnContext): CalcValue {
  return finish(
    10 ** k,
    c.exact ? (k >= 0 ? exInt(10n ** BigInt(k)) : exRational(1n, 10n ** BigInt(-k))) : null,
    c.exact,
  );
}

export function randomThousandths(c: FnContext): CalcValue {
  const k = Math.floor(c.random() * 1000);
  return finish(k / 1000, exRational(BigInt(k), 1000n), c.exact);
}
