// What the display shows for a value: the decimal formats (Norm 1, Norm 2,
// Fix, Sci), ENG, the exact forms (fractions, roots, multiples of π), DMS and
// FACT, as items of the expression model so one renderer draws both; and the
// one-line text of items and values used for copying.

import { bgcd, digitCount } from "./bigint";
import { asRational, type CalcValue, type Exact, type Term } from "./exact";
import { isTemplate, makeTemplate, type Item, type Slot } from "./expr";
import type { NumberFormat } from "./functions";
import { constantById } from "./constants";
import { conversionById } from "./conversions";

export type ResultForm = "auto" | "dec" | "exact" | "approx" | "eng" | "dms" | "fact";
export type FractionMode = "dc" | "abc";

export interface DisplaySetup {
  fmt: NumberFormat;
  digits: number;
  /** Whether exact forms are shown ("MathI/MathO" and "LineI/LineO"). */
  mathOutput: boolean;
}

/** Sexagesimal and FACT limits. */
const FACT_MAX = 1e10 - 1;
const FACT_TRIAL_LIMIT = 1000;
const FACT_PARENTHESES_ABOVE = 1002001;
/** Exact displays are refused beyond these sizes. */
const EXACT_MAX_DIGITS = 10;
const PI_MAX_PART = 1000n;
const ROOT_MAX_DENOMINATOR = 100n;
const ROOT_MAX_NUMERATOR = 100n;
const ROOT_MAX_RADICAND = 1000n;

/** Characters of a text, with a leading "-" as the negative sign. */
function chars(text: string): Item[] {
  return [...text].map((ch) => (ch === "-" ? "neg" : ch));
}

const trimZeros = (s: string) => (s.includes(".") ? s.replace(/0+$/, "").replace(/\.$/, "") : s);

/** The significant digits (no point) and decimal exponent of |v| rounded to `sig` digits. */
function significant(v: number, sig: number): { digits: string; exp: number } {
  const [m, e] = Math.abs(v)
    .toExponential(sig - 1)
    .split("e");
  return { digits: m.replace(".", ""), exp: Number(e) };
}

/** Digits with the point after `before` of them, padding with zeros either side. */
function placePoint(digits: string, before: number): string {
  if (before <= 0) return "0." + "0".repeat(-before) + digits;
  if (before >= digits.length) return digits + "0".repeat(before - digits.length);
  return digits.slice(0, before) + "." + digits.slice(before);
}

interface Decimal {
  mantissa: string;
  exp: number | null;
}

function scientific(v: number, sig: number, keepZeros: boolean): Decimal {
  const { digits, exp } = significant(v, sig);
  const m = placePoint(digits, 1);
  return { mantissa: (v < 0 ? "-" : "") + (keepZeros ? m : trimZeros(m)), exp };
}

export function decimalParts(v: number, fmt: NumberFormat, digits: number): Decimal {
  if (fmt === "sci") return scientific(v, digits === 0 ? 10 : digits, true);
  if (fmt === "fix") {
    if (Math.abs(Number(v.toFixed(digits))) >= 1e10) return scientific(v, 10, false);
    const text = v.toFixed(digits);
    // A value that rounds to zero shows no sign.
    return { mantissa: Number(text) === 0 ? text.replace("-", "") : text, exp: null };
  }
  if (v === 0) return { mantissa: "0", exp: null };
  const { exp } = significant(v, 10);
  if (exp >= 10 || exp <= (fmt === "norm1" ? -3 : -10)) return scientific(v, 10, false);
  const { digits: d } = significant(v, 10);
  return { mantissa: (v < 0 ? "-" : "") + trimZeros(placePoint(d, exp + 1)), exp: null };
}

function decimalNodes(parts: Decimal): Slot {
  const out = chars(parts.mantissa);
  if (parts.exp !== null) out.push(makeTemplate("e10", [chars(String(parts.exp))]));
  return out;
}

/** Engineering display: the exponent a multiple of 3, moved by 3 × shift. */
function engineeringParts(v: number, shift: number, fmt: NumberFormat, digits: number): Decimal {
  const sig = fmt === "sci" && digits > 0 ? digits : 10;
  if (v === 0) return { mantissa: "0", exp: 3 * shift };
  const { digits: d, exp } = significant(v, sig);
  const e3 = 3 * Math.floor(exp / 3) + 3 * shift;
  const sign = v < 0 ? "-" : "";
  const plain = trimZeros(placePoint(d, exp - e3 + 1));
  if (fmt === "fix") {
    const fixed = Number(plain).toFixed(digits);
    if (Number(fixed) !== 0) return { mantissa: sign + fixed, exp: e3 };
  }
  return { mantissa: sign + plain, exp: e3 };
}

// ---- exact displays ----

const absBig = (x: bigint) => (x < 0n ? -x : x);

function fractionNodes(n: bigint, d: bigint, frac: FractionMode): Slot | null {
  const negative = n < 0n;
  const a = absBig(n);
  const lead: Slot = negative ? ["neg"] : [];
  if (frac === "abc" && a > d) {
    const whole = a / d;
    const rem = a % d;
    if (digitCount(whole) + digitCount(rem) + digitCount(d) > EXACT_MAX_DIGITS) return null;
    return [...lead, makeTemplate("mixed", [chars(String(whole)), chars(String(rem)), chars(String(d))])];
  }
  if (digitCount(a) + digitCount(d) > EXACT_MAX_DIGITS) return null;
  return [...lead, makeTemplate("frac", [chars(String(a)), chars(String(d))])];
}

function piNodes(t: Term): Slot | null {
  const a = absBig(t.n);
  if (digitCount(a) + digitCount(t.d) > EXACT_MAX_DIGITS || a >= PI_MAX_PART || t.d >= PI_MAX_PART) return null;
  const top: Slot = [...(a === 1n ? [] : chars(String(a))), "π"];
  const body = t.d === 1n ? top : [makeTemplate("frac", [top, chars(String(t.d))])];
  return t.n < 0n ? ["neg", ...body] : body;
}

/** p/L + q√r/L with at most two terms over a small common denominator. */
function rootNodes(ex: Exact): Slot | null {
  if (ex.length > 2 || ex.some((t) => t.pi !== 0 || t.ee !== 0 || t.rad >= ROOT_MAX_RADICAND)) return null;
  const lcd = ex.reduce((l, t) => (l * t.d) / bgcd(l, t.d), 1n);
  if (lcd >= ROOT_MAX_DENOMINATOR) return null;
  let terms = ex.map((t) => ({ n: t.n * (lcd / t.d), rad: t.rad }));
  if (terms.some((t) => absBig(t.n) >= ROOT_MAX_NUMERATOR)) return null;
  const sameSign = terms.every((t) => t.n < 0n) || terms.every((t) => t.n > 0n);
  terms.sort((x, y) => {
    if (!sameSign) return x.n > 0n ? -1 : y.n > 0n ? 1 : 0;
    if (x.rad === 1n || y.rad === 1n) return x.rad === 1n ? -1 : 1;
    return x.rad < y.rad ? -1 : x.rad > y.rad ? 1 : 0;
  });
  const negated = terms.every((t) => t.n < 0n);
  if (negated) terms = terms.map((t) => ({ ...t, n: -t.n }));
  const top: Slot = [];
  terms.forEach((t, i) => {
    const a = absBig(t.n);
    if (i > 0) top.push(t.n < 0n ? "-" : "+");
    else if (t.n < 0n) top.push("neg");
    if (!(a === 1n && t.rad !== 1n)) top.push(...chars(String(a)));
    if (t.rad !== 1n) top.push(makeTemplate("sqrt", [chars(String(t.rad))]));
  });
  const body = lcd === 1n ? top : [makeTemplate("frac", [top, chars(String(lcd))])];
  return negated ? ["neg", ...body] : body;
}

/** The exact display of a value, or null when it shows as a decimal. */
export function exactNodes(ex: Exact | null, frac: FractionMode): Slot | null {
  if (!ex || ex.length === 0 || ex.some((t) => t.ee !== 0)) return null;
  const r = asRational(ex);
  if (r) return r.d === 1n ? null : fractionNodes(r.n, r.d, frac);
  if (ex.length === 1 && ex[0].pi === 1 && ex[0].rad === 1n) return piNodes(ex[0]);
  return rootNodes(ex);
}

// ---- sexagesimal and prime factors ----

function dmsNodes(v: number): Slot {
  const a = Math.abs(v);
  let degrees = Math.floor(a);
  const minutesFull = (a - degrees) * 60;
  let minutes = Math.floor(minutesFull);
  let seconds = Math.round((minutesFull - minutes) * 60 * 100) / 100;
  if (seconds >= 60) {
    seconds -= 60;
    minutes += 1;
  }
  if (minutes >= 60) {
    minutes -= 60;
    degrees += 1;
  }
  return [
    ...(v < 0 ? ["neg"] : []),
    ...chars(String(degrees)),
    "°",
    ...chars(String(minutes)),
    "°",
    ...chars(trimZeros(seconds.toFixed(2))),
    "°",
  ];
}

/** Whether FACT can show the value: a whole number from 2 to 10^10 − 1. */
export function factorable(v: number): boolean {
  return Number.isInteger(v) && v >= 2 && v <= FACT_MAX;
}

function factNodes(v: number): Slot {
  const out: Slot = [];
  let rem = v;
  const put = (p: number, e: number) => {
    if (out.length > 0) out.push("×");
    out.push(...chars(String(p)));
    if (e > 1) out.push(makeTemplate("pow", [chars(String(e))]));
  };
  for (let p = 2; p <= FACT_TRIAL_LIMIT && p * p <= rem; p = p === 2 ? 3 : p + 2) {
    let e = 0;
    while (rem % p === 0) {
      rem /= p;
      e++;
    }
    if (e > 0) put(p, e);
  }
  if (rem > 1) {
    if (out.length > 0) out.push("×");
    out.push(...(rem > FACT_PARENTHESES_ABOVE ? ["(", ...chars(String(rem)), ")"] : chars(String(rem))));
  }
  return out;
}

/** The display items of one value in a result form. */
export function value_nodes(
  value: CalcValue,
  form: ResultForm,
  engShift: number,
  frac: FractionMode,
  setup: DisplaySetup,
): Slot {
  switch (form) {
    case "eng":
      return decimalNodes(engineeringParts(value.v, engShift, setup.fmt, setup.digits));
    case "dms":
      return dmsNodes(value.v);
    case "fact":
      return factNodes(value.v);
    case "exact":
    case "auto": {
      const exact = form === "exact" || setup.mathOutput ? exactNodes(value.ex, frac) : null;
      if (exact) return exact;
      break;
    }
  }
  return decimalNodes(decimalParts(value.v, setup.fmt, setup.digits));
}

/** The value as one line in the decimal format: "<mantissa>×10^<exponent>" with "−" for minus. */
export function value_text(value: CalcValue, setup: DisplaySetup): string {
  const { mantissa, exp } = decimalParts(value.v, setup.fmt, setup.digits);
  const text = exp === null ? mantissa : `${mantissa}×10^${exp}`;
  return text.replace(/-/g, "−");
}

// ---- line text ----

const LINE_TEMPLATES: Record<string, (s: string[]) => string> = {
  frac: (s) => `(${s[0]})/(${s[1]})`,
  mixed: (s) => `${s[0]}⌟${s[1]}⌟${s[2]}`,
  sqrt: (s) => `√(${s[0]})`,
  cbrt: (s) => `∛(${s[0]})`,
  root: (s) => `(${s[0]})√(${s[1]})`,
  pow: (s) => `^(${s[0]})`,
  logb: (s) => `log(${s[0]},${s[1]})`,
  pow10: (s) => `10^(${s[0]})`,
  powe: (s) => `e^(${s[0]})`,
  abs: (s) => `Abs(${s[0]})`,
  integ: (s) => `∫(${s[0]},${s[1]},${s[2]})`,
  deriv: (s) => `d/dx(${s[0]},${s[1]})`,
  sum: (s) => `Σ(${s[0]},${s[1]},${s[2]})`,
  e10: (s) => `×10^(${s[0]})`,
};

/** How a character token reads on the display and in line text. */
export function charText(ch: string): string {
  if (ch === "neg" || ch === "-") return "−";
  if (ch === "°u") return "°";
  if (ch === "nPr") return "P";
  if (ch === "nCr") return "C";
  if (ch.startsWith("c:")) return constantById(ch.slice(2))?.symbol ?? ch.slice(2);
  if (ch.startsWith("v:")) return conversionById(ch.slice(2))?.label ?? ch.slice(2);
  if (ch.startsWith("k:")) return ch.slice(2);
  return ch;
}

export function slot_text(slot: Slot): string {
  return slot
    .map((item) => (isTemplate(item) ? LINE_TEMPLATES[item.kind](item.slots.map(slot_text)) : charText(item)))
    .join("");
}

/** The decimal-comma rule for copied text: "," becomes ";", then "." becomes ",". */
export function decimalComma(text: string): string {
  return text.replace(/,/g, ";").replace(/\./g, ",");
}

/** A grid cell: digits for small whole numbers, four digits with "E" for very large or small ones. */
export function cellText(value: CalcValue | null): string {
  if (!value) return "ERROR";
  const v = value.v;
  const a = Math.abs(v);
  let text: string;
  if (Number.isInteger(v) && a < 1e7) text = String(v);
  else if (a >= 1e7 || (a < 1e-4 && v !== 0)) {
    const [m, e] = v.toExponential(3).split("e");
    text = `${m}E${Number(e)}`;
  } else text = String(Number(v.toPrecision(6)));
  return decimalComma(text).replace(/-/g, "−");
}
