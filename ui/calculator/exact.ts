// The exact side of a calculator number: a sum of terms n/d × √rad × π^pi × e^ee
// with big-integer parts. Every operation answers null instead of failing when
// the result leaves what the exact forms can hold; the float then carries the
// value alone.

import { babs, bgcd, bpow, digitCount, icbrt, isqrt, ratioToFloat } from "./bigint";

export interface Term {
  n: bigint;
  d: bigint;
  rad: bigint;
  pi: number;
  ee: number;
}

/** A sum of terms; the empty list is 0. */
export type Exact = Term[];

export interface Rational {
  n: bigint;
  d: bigint;
}

/** A calculator value: the float is always there, the exact form where the arithmetic allows. */
export interface CalcValue {
  v: number;
  ex: Exact | null;
}

/** Powers of π and e that a product may reach. */
export const EXPONENT_MIN = -2;
export const EXPONENT_MAX = 4;
/** Trial division of a radicand goes no further than this divisor. */
const RADICAND_TRIAL_LIMIT = 100000n;
/** Trial division of a cube root's argument goes no further than this divisor. */
const CUBE_TRIAL_LIMIT = 50000n;
/** A product of two sums with more pairs than this has no exact form. */
const MAX_PRODUCT_PAIRS = 16;
export const FACTORIAL_MAX = 69;
export const COMBINATORICS_MAX = 200;

const ZERO_TERM: Term = { n: 0n, d: 1n, rad: 1n, pi: 0, ee: 0 };

/** Splits a radicand into its square part (moved out) and its square-free rest. */
function squareFree(rad: bigint): { out: bigint; rest: bigint } {
  let out = 1n;
  let rest = 1n;
  let rem = rad;
  const divide = (p: bigint) => {
    let e = 0;
    while (rem % p === 0n) {
      rem /= p;
      e++;
    }
    if (e >= 2) out *= bpow(p, e >> 1);
    if (e % 2 === 1) rest *= p;
  };
  divide(2n);
  for (let p = 3n; p * p <= rem && p <= RADICAND_TRIAL_LIMIT; p += 2n) divide(p);
  if (rem > 1n) {
    const root = isqrt(rem);
    if (root * root === rem) out *= root;
    else rest *= rem;
  }
  return { out, rest };
}

/** Builds a term and normalises it: sign on the numerator, square-free radicand, lowest terms. */
export function term(n: bigint, d = 1n, rad = 1n, pi = 0, ee = 0): Term {
  if (d < 0n) {
    n = -n;
    d = -d;
  }
  if (d === 0n) d = 1n;
  if (rad <= 0n) rad = 1n;
  if (rad > 1n) {
    const { out, rest } = squareFree(rad);
    n *= out;
    rad = rest;
  }
  if (n === 0n) return { ...ZERO_TERM };
  const g = bgcd(n, d);
  if (g > 1n) {
    n /= g;
    d /= g;
  }
  return { n, d, rad, pi, ee };
}

export function exInt(k: bigint | number): Exact {
  const n = typeof k === "bigint" ? k : BigInt(k);
  return n === 0n ? [] : [{ n, d: 1n, rad: 1n, pi: 0, ee: 0 }];
}

export function exRational(n: bigint, d: bigint): Exact {
  const t = term(n, d);
  return t.n === 0n ? [] : [t];
}

export function exTerm(t: Term): Exact {
  return t.n === 0n ? [] : [t];
}

export function isZero(ex: Exact): boolean {
  return ex.length === 0;
}

/** The rational an exact form stands for, or null when it holds a root or a power of π or e. */
export function asRational(ex: Exact): Rational | null {
  if (ex.length === 0) return { n: 0n, d: 1n };
  if (ex.length > 1) return null;
  const t = ex[0];
  return t.rad === 1n && t.pi === 0 && t.ee === 0 ? { n: t.n, d: t.d } : null;
}

/** a/b + c/d in lowest terms, with the small gcds of Knuth's method (long sums stay fast). */
export function addFractions(a: bigint, b: bigint, c: bigint, d: bigint): Rational {
  const g = bgcd(b, d);
  if (g === 1n) return { n: a * d + c * b, d: b * d };
  const t = a * (d / g) + c * (b / g);
  if (t === 0n) return { n: 0n, d: 1n };
  const g2 = bgcd(t, g);
  const bg = b / g;
  return g2 === 1n ? { n: t, d: bg * d } : { n: t / g2, d: bg * (d / g2) };
}

/** Merges terms with the same radicand and powers and drops those that become zero. */
export function normaliseSum(terms: readonly Term[]): Exact {
  const out: Term[] = [];
  for (const t of terms) {
    if (t.n === 0n) continue;
    const same = out.findIndex((o) => o.rad === t.rad && o.pi === t.pi && o.ee === t.ee);
    if (same < 0) {
      out.push(t);
      continue;
    }
    const o = out[same];
    const sum = addFractions(o.n, o.d, t.n, t.d);
    out[same] = { n: sum.n, d: sum.d, rad: o.rad, pi: o.pi, ee: o.ee };
  }
  return out.filter((t) => t.n !== 0n);
}

export function exAdd(a: Exact, b: Exact): Exact {
  return normaliseSum([...a, ...b]);
}

export function exNeg(a: Exact): Exact {
  return a.map((t) => ({ ...t, n: -t.n }));
}

export function exSub(a: Exact, b: Exact): Exact {
  return exAdd(a, exNeg(b));
}

export function exEqual(a: Exact, b: Exact): boolean {
  return exSub(a, b).length === 0;
}

const inRange = (e: number) => e >= EXPONENT_MIN && e <= EXPONENT_MAX;

function mulTerms(a: Term, b: Term): Term | null {
  const pi = a.pi + b.pi;
  const ee = a.ee + b.ee;
  if (!inRange(pi) || !inRange(ee)) return null;
  // Both radicands are square-free, so their common factor is the whole square part.
  const g = bgcd(a.rad, b.rad);
  return term(a.n * b.n * g, a.d * b.d, (a.rad / g) * (b.rad / g), pi, ee);
}

export function exMul(a: Exact, b: Exact): Exact | null {
  if (a.length === 0 || b.length === 0) return [];
  if (a.length * b.length > MAX_PRODUCT_PAIRS) return null;
  const terms: Term[] = [];
  for (const x of a) {
    for (const y of b) {
      const t = mulTerms(x, y);
      if (!t) return null;
      terms.push(t);
    }
  }
  return normaliseSum(terms);
}

/** 1/x; null for zero and for sums the conjugate rule cannot clear. */
export function exRecip(a: Exact): Exact | null {
  if (a.length === 1) {
    const t = a[0];
    const pi = 0 - t.pi;
    const ee = 0 - t.ee;
    if (!inRange(pi) || !inRange(ee)) return null;
    // 1/(n/d·√r) = d·√r/(n·r)
    return exTerm(term(t.d, t.n * t.rad, t.rad, pi, ee));
  }
  if (a.length !== 2 || a.some((t) => t.pi !== 0 || t.ee !== 0)) return null;
  const p = a.find((t) => t.rad === 1n);
  const q = a.find((t) => t.rad !== 1n);
  if (!p || !q) return null;
  // (p + q√r)(p − q√r) = p² − q²r
  const p2 = { n: p.n * p.n, d: p.d * p.d };
  const q2r = { n: q.n * q.n * q.rad, d: q.d * q.d };
  const den = addFractions(p2.n, p2.d, -q2r.n, q2r.d);
  if (den.n === 0n) return null;
  const conj = normaliseSum([p, { ...q, n: -q.n }]);
  return exMul(conj, exRational(den.d, den.n));
}

export function exDiv(a: Exact, b: Exact): Exact | null {
  const r = exRecip(b);
  return r ? exMul(a, r) : null;
}

/** √(p/q) = √(p·q)/q for a rational p/q ≥ 0. */
export function exSqrt(a: Exact): Exact | null {
  const r = asRational(a);
  if (!r || r.n < 0n) return null;
  if (r.n === 0n) return [];
  return exTerm(term(1n, r.d, r.n * r.d));
}

/** The cube root of m when m is a perfect cube, else null. */
function perfectCubeRoot(m: bigint): bigint | null {
  let root = 1n;
  let rem = m;
  const take = (p: bigint): boolean => {
    let e = 0;
    while (rem % p === 0n) {
      rem /= p;
      e++;
    }
    if (e % 3 !== 0) return false;
    root *= bpow(p, e / 3);
    return true;
  };
  if (!take(2n)) return null;
  for (let p = 3n; p <= CUBE_TRIAL_LIMIT && p * p <= rem; p += 2n) if (!take(p)) return null;
  const c = icbrt(rem);
  return c * c * c === rem ? root * c : null;
}

/** ∛(p/q) = ∛(|p|·q²)/q with the sign of p, exact only for a perfect cube. */
export function exCbrt(a: Exact): Exact | null {
  const r = asRational(a);
  if (!r) return null;
  if (r.n === 0n) return [];
  const c = perfectCubeRoot(babs(r.n) * r.d * r.d);
  if (c === null) return null;
  return exRational(r.n < 0n ? -c : c, r.d);
}

function exPowInt(a: Exact, p: number): Exact | null {
  if (p === 0) return exInt(1);
  let base: Exact | null = a;
  if (p < 0) {
    base = exRecip(a);
    p = -p;
  }
  if (!base) return null;
  let out: Exact | null = exInt(1);
  for (let i = 0; i < p && out; i++) out = exMul(out, base);
  return out;
}

/** a^(p/q) by the small cases the exact forms cover; null otherwise. */
export function exPowRational(a: Exact, p: number, q: number): Exact | null {
  if (q === 1 && Math.abs(p) <= 16) return exPowInt(a, p);
  if (q === 2 && p > 0 && p <= 8) {
    const root = exSqrt(a);
    return root ? exPowInt(root, p) : null;
  }
  if (q === 3 && p > 0 && p <= 6) {
    const root = exCbrt(a);
    return root ? exPowInt(root, p) : null;
  }
  return null;
}

/** The float an exact form stands for. */
export function exValue(ex: Exact): number {
  let sum = 0;
  for (const t of ex) {
    let v = ratioToFloat(t.n, t.d);
    if (t.rad !== 1n) v *= Math.sqrt(Number(t.rad));
    if (t.pi !== 0) v *= Math.PI ** t.pi;
    if (t.ee !== 0) v *= Math.E ** t.ee;
    sum += v;
  }
  return sum;
}

// ---- trigonometry on multiples of 15° ----

export type AngleUnit = "DEG" | "RAD" | "GRA";

/** sin of 0°, 15°, …, 90°. */
const SIN_TABLE: Exact[] = [
  [],
  normaliseSum([term(1n, 4n, 6n), term(-1n, 4n, 2n)]),
  exRational(1n, 2n),
  exTerm(term(1n, 2n, 2n)),
  exTerm(term(1n, 2n, 3n)),
  normaliseSum([term(1n, 4n, 6n), term(1n, 4n, 2n)]),
  exInt(1),
];

/** The argument as a whole number of degrees, when the unit lets it be read exactly. */
export function exactDegrees(a: Exact, unit: AngleUnit): bigint | null {
  let deg: Rational | null = null;
  if (unit === "DEG") deg = asRational(a);
  else if (unit === "GRA") {
    const r = asRational(a);
    deg = r && { n: r.n * 9n, d: r.d * 10n };
  } else if (a.length === 0) deg = { n: 0n, d: 1n };
  else if (a.length === 1 && a[0].rad === 1n && a[0].pi === 1 && a[0].ee === 0) deg = { n: a[0].n * 180n, d: a[0].d };
  if (!deg || deg.n % deg.d !== 0n) return null;
  return deg.n / deg.d;
}

function sinOfDegrees(deg: bigint): Exact | null {
  if (deg % 15n !== 0n) return null;
  const a = Number(((deg % 360n) + 360n) % 360n);
  if (a <= 90) return SIN_TABLE[a / 15];
  if (a <= 180) return SIN_TABLE[(180 - a) / 15];
  if (a <= 270) return exNeg(SIN_TABLE[(a - 180) / 15]);
  return exNeg(SIN_TABLE[(360 - a) / 15]);
}

export type TrigKind = "sin" | "cos" | "tan";

/** sin, cos or tan of whole multiples of 15°; tan is null where the cosine is 0. */
export function exTrig(kind: TrigKind, a: Exact, unit: AngleUnit): Exact | null {
  const deg = exactDegrees(a, unit);
  if (deg === null) return null;
  if (kind === "sin") return sinOfDegrees(deg);
  if (kind === "cos") return sinOfDegrees(90n - deg);
  const s = sinOfDegrees(deg);
  const c = sinOfDegrees(90n - deg);
  if (!s || !c || c.length === 0) return null;
  return exDiv(s, c);
}

/** An angle given in degrees, written in the unit. */
export function degreesInUnit(deg: number, unit: AngleUnit): Exact {
  if (unit === "DEG") return exInt(deg);
  if (unit === "GRA") return exRational(BigInt(deg) * 10n, 9n);
  return exTerm(term(BigInt(deg), 180n, 1n, 1));
}

/** The inverse functions, found by searching the multiples of 15° whose exact value is the argument. */
export function exInverseTrig(kind: TrigKind, a: Exact, unit: AngleUnit): Exact | null {
  const [from, to] = kind === "cos" ? [0, 180] : [-90, 90];
  for (let deg = from; deg <= to; deg += 15) {
    const value = exTrig(kind, exInt(deg), "DEG");
    if (value && exEqual(value, a)) return degreesInUnit(deg, unit);
  }
  return null;
}

/** log10 of 10^k for k from −12 to 12. */
export function exLog10(a: Exact): Exact | null {
  const r = asRational(a);
  if (!r || r.n <= 0n) return null;
  for (let k = -12; k <= 12; k++) {
    const p = 10n ** BigInt(Math.abs(k));
    if ((k >= 0 && r.d === 1n && r.n === p) || (k < 0 && r.n === 1n && r.d === p)) return exInt(k);
  }
  return null;
}

/** ln of 1 and of e^k. */
export function exLn(a: Exact): Exact | null {
  if (a.length !== 1) return null;
  const t = a[0];
  if (t.n !== 1n || t.d !== 1n || t.rad !== 1n || t.pi !== 0) return null;
  return exInt(t.ee);
}

export function factorialBig(n: number): bigint {
  let f = 1n;
  for (let i = 2; i <= n; i++) f *= BigInt(i);
  return f;
}

export function permutationsBig(n: number, r: number): bigint {
  let p = 1n;
  for (let i = n - r + 1; i <= n; i++) p *= BigInt(i);
  return p;
}

export function combinationsBig(n: number, r: number): bigint {
  const k = Math.min(r, n - r);
  let c = 1n;
  for (let i = 1; i <= k; i++) c = (c * BigInt(n - k + i)) / BigInt(i);
  return c;
}

// ---- floats and texts back to exact forms ----

/** The digits of a decimal text (with an optional exponent) as an exact fraction. */
export function exact_from_decimal_text(text: string): Exact {
  const m = /^([-−]?)(\d*)(?:\.(\d*))?(?:e([-+]?\d+))?$/i.exec(text.trim());
  if (!m) throw new Error("not a decimal text: " + text);
  const decimals = m[3] ?? "";
  let n = BigInt((m[2] || "0") + decimals);
  let d = 10n ** BigInt(decimals.length);
  const exp = m[4] ? Number(m[4]) : 0;
  if (exp > 0) n *= 10n ** BigInt(exp);
  else if (exp < 0) d *= 10n ** BigInt(-exp);
  if (m[1]) n = -n;
  return exRational(n, d);
}

/** Whole floats below 10^15 as themselves; others through their 15-digit decimal text. */
export function exact_from_float(x: number): Exact | null {
  if (!Number.isFinite(x)) return null;
  if (Number.isInteger(x) && Math.abs(x) < 1e15) return exInt(BigInt(x));
  const text = x.toPrecision(15);
  if (/e/i.test(text)) return null;
  const trimmed = text.includes(".") ? text.replace(/0+$/, "").replace(/\.$/, "") : text;
  const dot = trimmed.indexOf(".");
  if (dot >= 0 && trimmed.length - dot - 1 > 12) return null;
  return exact_from_decimal_text(trimmed);
}

export const FRACTION_TOLERANCE = 1e-11;
export const FRACTION_MAX_DENOMINATOR = 10000;
const FRACTION_MAX_QUOTIENTS = 20;
const FRACTION_REMAINDER_FLOOR = 1e-15;

/** The simple fraction a float stands for, by continued fractions, or null. */
export function fraction_from_float(x: number): Exact | null {
  if (!Number.isFinite(x)) return null;
  const ax = Math.abs(x);
  if (ax < 1e-300) return [];
  if (ax >= 1e12) return null;
  let [p0, q0, p1, q1] = [0, 1, 1, 0];
  let rest = ax;
  for (let i = 0; i < FRACTION_MAX_QUOTIENTS; i++) {
    const a = Math.floor(rest);
    [p0, q0, p1, q1] = [p1, q1, a * p1 + p0, a * q1 + q0];
    if (q1 > FRACTION_MAX_DENOMINATOR) return null;
    if (Math.abs(p1 / q1 - ax) <= FRACTION_TOLERANCE * Math.max(1, ax)) {
      return exRational(BigInt(x < 0 ? -p1 : p1), BigInt(q1));
    }
    const frac = rest - a;
    if (frac < FRACTION_REMAINDER_FLOOR) return null;
    rest = 1 / frac;
  }
  return null;
}

/** Digits of the numerator and denominator of a rational (whole parts count once). */
export function rationalDigits(r: Rational): number {
  return digitCount(r.n) + (r.d === 1n ? 0 : digitCount(r.d));
}
