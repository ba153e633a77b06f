// The solvers behind the applications: linear systems (exact Gauss–Jordan on
// rationals, else floats with partial pivoting), polynomial roots (rational
// roots, the exact quadratic, else Durand–Kerner) and polynomial inequalities.

import { babs, bgcd } from "./bigint";
import { mathError } from "./errors";
import {
  addFractions,
  asRational,
  exact_from_float,
  exAdd,
  exInt,
  exMul,
  exRational,
  exSqrt,
  exValue,
  type CalcValue,
  type Exact,
  type Rational,
} from "./exact";

// ---- rationals ----

function q(n: bigint, d = 1n): Rational {
  if (d < 0n) [n, d] = [-n, -d];
  const g = bgcd(n, d);
  return g > 1n ? { n: n / g, d: d / g } : { n, d };
}
const qSub = (a: Rational, b: Rational) => addFractions(a.n, a.d, -b.n, b.d);
const qMul = (a: Rational, b: Rational) => q(a.n * b.n, a.d * b.d);
const qDiv = (a: Rational, b: Rational) => q(a.n * b.d, a.d * b.n);
const qValue = (a: Rational): CalcValue => {
  const ex = exRational(a.n, a.d);
  return { v: exValue(ex), ex };
};

/** Every value's rational, or null when one has no rational exact form. */
function rationals(values: CalcValue[]): Rational[] | null {
  const out: Rational[] = [];
  for (const v of values) {
    const r = v.ex && asRational(v.ex);
    if (!r) return null;
    out.push(r);
  }
  return out;
}

// ---- snapping of float answers ----

export const SNAP_ZERO_SHARE = 1e-11;
export const SNAP_WHOLE = 1e-10;
const SNAP_DIGITS = 14;
const SNAP_EXACT_DIGITS = 9;

/** A float answer: 0 below the scale's share, whole when that near, else 14 digits. */
export function snapAnswer(v: number, scale: number): CalcValue {
  if (Math.abs(v) < SNAP_ZERO_SHARE * scale) return { v: 0, ex: [] };
  const whole = Math.round(v);
  if (Math.abs(v - whole) <= SNAP_WHOLE * Math.abs(v)) return { v: whole, ex: exact_from_float(whole) };
  const rounded = Number(v.toPrecision(SNAP_DIGITS));
  const significant = rounded
    .toExponential(SNAP_DIGITS - 1)
    .split("e")[0]
    .replace(/[-.]/g, "")
    .replace(/0+$/, "");
  return { v: rounded, ex: significant.length <= SNAP_EXACT_DIGITS ? exact_from_float(rounded) : null };
}

// ---- linear systems ----

export type LinearOutcome = { kind: "unique"; values: CalcValue[] } | { kind: "none" } | { kind: "infinite" };

/** Solves n equations given as rows of n coefficients and a right side. */
export function solveLinear(rows: CalcValue[][]): LinearOutcome {
  const exact = rationals(rows.flat());
  if (exact) {
    const width = rows[0].length;
    return exactGaussJordan(rows.map((_, i) => exact.slice(i * width, (i + 1) * width)));
  }
  return floatGaussJordan(rows.map((r) => r.map((c) => c.v)));
}

function exactGaussJordan(m: Rational[][]): LinearOutcome {
  const n = m.length;
  let row = 0;
  for (let col = 0; col < n && row < n; col++) {
    const p = m.findIndex((r, i) => i >= row && r[col].n !== 0n);
    if (p < 0) continue;
    [m[row], m[p]] = [m[p], m[row]];
    const pivot = m[row][col];
    m[row] = m[row].map((x) => qDiv(x, pivot));
    for (let i = 0; i < n; i++) {
      if (i === row || m[i][col].n === 0n) continue;
      const f = m[i][col];
      m[i] = m[i].map((x, j) => qSub(x, qMul(f, m[row][j])));
    }
    row++;
  }
  if (row < n) return m.slice(row).some((r) => r[n].n !== 0n) ? { kind: "none" } : { kind: "infinite" };
  return { kind: "unique", values: m.map((r) => qValue(r[n])) };
}

function floatGaussJordan(m: number[][]): LinearOutcome {
  const n = m.length;
  const scale = Math.max(1, ...m.flat().map(Math.abs));
  const tol = SNAP_ZERO_SHARE * scale;
  let row = 0;
  for (let col = 0; col < n && row < n; col++) {
    let p = row;
    for (let i = row + 1; i < n; i++) if (Math.abs(m[i][col]) > Math.abs(m[p][col])) p = i;
    if (Math.abs(m[p][col]) < tol) continue;
    [m[row], m[p]] = [m[p], m[row]];
    const pivot = m[row][col];
    m[row] = m[row].map((x) => x / pivot);
    for (let i = 0; i < n; i++) {
      if (i === row) continue;
      const f = m[i][col];
      m[i] = m[i].map((x, j) => x - f * m[row][j]);
    }
    row++;
  }
  if (row < n) return m.slice(row).some((r) => Math.abs(r[n]) > tol) ? { kind: "none" } : { kind: "infinite" };
  return { kind: "unique", values: m.map((r) => snapAnswer(r[n], scale)) };
}

// ---- polynomial roots ----

export interface Root {
  re: CalcValue;
  /** The imaginary part of a complex root; null for a real one. */
  im: CalcValue | null;
}

const COEFFICIENT_LIMIT = 10n ** 12n;
const DK_MAX_ROUNDS = 800;
const DK_TOLERANCE = 1e-15;
const DK_NEWTON_STEPS = 4;
const REAL_SHARE = 1e-9;
const DUPLICATE_SHARE = 1e-9;
const DOUBLE_ROOT_SHARE = 1e-13;

function divisors(x: bigint): bigint[] {
  const small: bigint[] = [];
  const large: bigint[] = [];
  for (let d = 1n; d * d <= x; d++) {
    if (x % d !== 0n) continue;
    small.push(d);
    if (d * d !== x) large.unshift(x / d);
  }
  return [...small, ...large];
}

/** P(p/q) = 0 for integer coefficients, highest first. */
function isRoot(c: bigint[], p: bigint, qd: bigint): boolean {
  let sum = 0n;
  let qPow = 1n;
  let pPow = 1n;
  const n = c.length - 1;
  const pPows: bigint[] = [];
  for (let i = 0; i <= n; i++) {
    pPows.push(pPow);
    pPow *= p;
  }
  for (let i = n; i >= 0; i--) {
    sum += c[i] * pPows[n - i] * qPow;
    qPow *= qd;
  }
  return sum === 0n;
}

/** Divides by (q·x − p) and then by the gcd of the coefficients. */
function deflate(c: bigint[], p: bigint, qd: bigint): bigint[] {
  const out: bigint[] = [];
  let carry = 0n;
  for (let i = 0; i < c.length - 1; i++) {
    const b = (c[i] + carry) / qd;
    out.push(b);
    carry = p * b;
  }
  const g = out.reduce((acc, x) => bgcd(acc, x), 0n);
  return g > 1n ? out.map((x) => x / g) : out;
}

function exactQuadratic(a: bigint, b: bigint, c: bigint): Root[] {
  const disc = b * b - 4n * a * c;
  const over = exRational(1n, 2n * a);
  const value = (ex: Exact): CalcValue => ({ v: exValue(ex), ex });
  if (disc === 0n) return [{ re: qValue(q(-b, 2n * a)), im: null }];
  if (disc > 0n) {
    const root = exSqrt(exInt(disc))!;
    const plus = exMul(exAdd(exInt(-b), root), over)!;
    const minus = exMul(
      exAdd(
        exInt(-b),
        root.map((t) => ({ ...t, n: -t.n })),
      ),
      over,
    )!;
    return [
      { re: value(plus), im: null },
      { re: value(minus), im: null },
    ];
  }
  const re = qValue(q(-b, 2n * a));
  const im = exMul(exSqrt(exInt(-disc))!, exRational(1n, babs(2n * a)))!;
  return [
    { re, im: value(im) },
    { re, im: value(im.map((t) => ({ ...t, n: -t.n }))) },
  ];
}

type Complex = [number, number];
const cMul = (a: Complex, b: Complex): Complex => [a[0] * b[0] - a[1] * b[1], a[0] * b[1] + a[1] * b[0]];
const cSub = (a: Complex, b: Complex): Complex => [a[0] - b[0], a[1] - b[1]];
function cDiv(a: Complex, b: Complex): Complex {
  const d = b[0] * b[0] + b[1] * b[1];
  return [(a[0] * b[0] + a[1] * b[1]) / d, (a[1] * b[0] - a[0] * b[1]) / d];
}

function horner(c: number[], z: Complex): { p: Complex; dp: Complex } {
  let p: Complex = [c[0], 0];
  let dp: Complex = [0, 0];
  for (let i = 1; i < c.length; i++) {
    dp = [cMul(dp, z)[0] + p[0], cMul(dp, z)[1] + p[1]];
    const pz = cMul(p, z);
    p = [pz[0] + c[i], pz[1]];
  }
  return { p, dp };
}

/** Durand–Kerner on float coefficients (highest first), then Newton polishing and snapping. */
export function numericRoots(coeffs: number[]): Root[] {
  const n = coeffs.length - 1;
  const c = coeffs.map((x) => x / coeffs[0]);
  const radius = 1 + Math.max(...c.slice(1).map(Math.abs));
  const z: Complex[] = Array.from({ length: n }, (_, k) => {
    const angle = (2 * Math.PI * k) / n + 0.4;
    return [0.9 * radius * Math.cos(angle), 0.9 * radius * Math.sin(angle)];
  });
  for (let round = 0; round < DK_MAX_ROUNDS; round++) {
    let largest = 0;
    for (let k = 0; k < n; k++) {
      let den: Complex = [1, 0];
      for (let j = 0; j < n; j++) if (j !== k) den = cMul(den, cSub(z[k], z[j]));
      const step = cDiv(horner(c, z[k]).p, den);
      z[k] = cSub(z[k], step);
      largest = Math.max(largest, Math.hypot(step[0], step[1]));
    }
    if (largest < DK_TOLERANCE * radius) break;
  }
  for (let k = 0; k < n; k++) {
    for (let s = 0; s < DK_NEWTON_STEPS; s++) {
      const { p, dp } = horner(c, z[k]);
      if (dp[0] === 0 && dp[1] === 0) break;
      const next = cSub(z[k], cDiv(p, dp));
      if (!Number.isFinite(next[0]) || !Number.isFinite(next[1])) break;
      z[k] = next;
    }
  }
  const largestRoot = Math.max(...z.map(([re, im]) => Math.hypot(re, im)));
  const scale = Math.max(1, largestRoot);
  return z.map(([re, im]) =>
    Math.abs(im) < REAL_SHARE * (1 + largestRoot)
      ? { re: snapAnswer(re, scale), im: null }
      : { re: snapAnswer(re, scale), im: snapAnswer(im, scale) },
  );
}

function exactRoots(coeffs: Rational[]): Root[] {
  const lcm = coeffs.reduce((l, r) => (l * r.d) / bgcd(l, r.d), 1n);
  let c = coeffs.map((r) => (r.n * lcm) / r.d);
  const roots: Root[] = [];
  let found = false;
  while (c.length > 1) {
    if (c[c.length - 1] === 0n) {
      roots.push({ re: { v: 0, ex: [] }, im: null });
      c = c.slice(0, -1);
      found = true;
      continue;
    }
    if (c.length <= 3 && found) break;
    if (c.some((x) => babs(x) > COEFFICIENT_LIMIT)) break;
    let hit: [bigint, bigint] | null = null;
    search: for (const p of divisors(babs(c[c.length - 1]))) {
      for (const qd of divisors(babs(c[0]))) {
        for (const sp of [p, -p]) {
          if (isRoot(c, sp, qd)) {
            hit = [sp, qd];
            break search;
          }
        }
      }
    }
    if (!hit) break;
    roots.push({ re: qValue(q(hit[0], hit[1])), im: null });
    c = deflate(c, hit[0], hit[1]);
    found = true;
  }
  if (c.length === 3) roots.push(...exactQuadratic(c[0], c[1], c[2]));
  else if (c.length === 2) roots.push({ re: qValue(q(-c[1], c[0])), im: null });
  else if (c.length > 3) roots.push(...numericRoots(c.map(Number)));
  return roots;
}

function floatQuadratic(a: number, b: number, c: number): Root[] {
  const disc = b * b - 4 * a * c;
  const plain = (v: number): CalcValue => ({ v, ex: null });
  if (Math.abs(disc) < DOUBLE_ROOT_SHARE * Math.max(1, b * b)) return [{ re: plain(-b / (2 * a)), im: null }];
  if (disc > 0) {
    const s = Math.sqrt(disc);
    return [
      { re: plain((-b + s) / (2 * a)), im: null },
      { re: plain((-b - s) / (2 * a)), im: null },
    ];
  }
  const im = Math.sqrt(-disc) / Math.abs(2 * a);
  return [
    { re: plain(-b / (2 * a)), im: plain(im) },
    { re: plain(-b / (2 * a)), im: plain(-im) },
  ];
}

/** Real roots descending without duplicates, then complex ones by real and imaginary part descending. */
function orderRoots(roots: Root[]): Root[] {
  const real = roots
    .filter((r) => r.im === null)
    .sort((a, b) => b.re.v - a.re.v)
    .filter(
      (r, i, all) => i === 0 || Math.abs(r.re.v - all[i - 1].re.v) > DUPLICATE_SHARE * Math.max(1, Math.abs(r.re.v)),
    );
  const complex = roots.filter((r) => r.im !== null).sort((a, b) => b.re.v - a.re.v || b.im!.v - a.im!.v);
  return [...real, ...complex];
}

/** The roots of a polynomial with coefficients highest first; a zero leading coefficient is a Math error. */
export function polynomialRoots(coeffs: CalcValue[]): Root[] {
  if (coeffs[0].v === 0) throw mathError();
  const exact = rationals(coeffs);
  if (exact) return orderRoots(exactRoots(exact));
  const c = coeffs.map((x) => x.v);
  return orderRoots(c.length === 3 ? floatQuadratic(c[0], c[1], c[2]) : numericRoots(c));
}

// ---- inequalities ----

export type InequalityType = "<" | ">" | "≤" | "≥";

export type InequalityPiece =
  { kind: "point"; at: CalcValue } | { kind: "interval"; lo: CalcValue | null; hi: CalcValue | null; closed: boolean };

export type InequalityOutcome = { kind: "all" } | { kind: "none" } | { kind: "pieces"; pieces: InequalityPiece[] };

function evaluateAt(c: number[], x: number): number {
  return c.reduce((acc, k) => acc * x + k, 0);
}

export function solveInequality(coeffs: CalcValue[], type: InequalityType): InequalityOutcome {
  const roots = polynomialRoots(coeffs)
    .filter((r) => r.im === null)
    .map((r) => r.re)
    .sort((a, b) => a.v - b.v);
  const c = coeffs.map((x) => x.v);
  const inclusive = type === "≤" || type === "≥";
  const satisfied = (x: number) => (type === ">" || type === "≥" ? evaluateAt(c, x) > 0 : evaluateAt(c, x) < 0);
  if (roots.length === 0) return satisfied(0) ? { kind: "all" } : { kind: "none" };
  const first = roots[0].v;
  const last = roots[roots.length - 1].v;
  const w = Math.max(1, last - first);
  const samples = [first - w, ...roots.slice(1).map((r, i) => (roots[i].v + r.v) / 2), last + w].map(satisfied);
  const pieces: InequalityPiece[] = [];
  let open: { lo: CalcValue | null } | null = samples[0] ? { lo: null } : null;
  roots.forEach((root, i) => {
    const next = samples[i + 1];
    if (open) {
      if (inclusive && next) return;
      pieces.push({ kind: "interval", lo: open.lo, hi: root, closed: inclusive });
      // Only a strict inequality reopens here, so the new lower end is open like every end of it.
      open = next ? { lo: root } : null;
      return;
    }
    if (next) open = { lo: root };
    else if (inclusive) pieces.push({ kind: "point", at: root });
  });
  if (open) pieces.push({ kind: "interval", lo: (open as { lo: CalcValue | null }).lo, hi: null, closed: inclusive });
  const only = pieces[0];
  if (pieces.length === 1 && only.kind === "interval" && !only.lo && !only.hi) return { kind: "all" };
  if (pieces.length === 0) return { kind: "none" };
  return { kind: "pieces", pieces };
}
