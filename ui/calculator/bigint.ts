// Whole-number helpers on BigInt for the exact forms: greatest common divisor,
// integer roots, and a correctly rounded float of a quotient whose parts may
// run to thousands of digits (a long exact sum).

export function babs(x: bigint): bigint {
  return x < 0n ? -x : x;
}

/** Euclid on magnitudes; a small operand makes the first remainder small, so this stays cheap. */
export function bgcd(a: bigint, b: bigint): bigint {
  a = babs(a);
  b = babs(b);
  if (a < b) {
    const x = a;
    a = b;
    b = x;
  }
  while (b !== 0n) {
    const r = a % b;
    a = b;
    b = r;
  }
  return a;
}

export function bitLength(x: bigint): number {
  x = babs(x);
  if (x === 0n) return 0;
  return x.toString(16).length * 4 - (Math.clz32(parseInt(x.toString(16)[0], 16)) - 28);
}

/** Decimal digits of |x| (0 has one digit). */
export function digitCount(x: bigint): number {
  return babs(x).toString().length;
}

/** Floor of the square root of x ≥ 0, by Newton's method. */
export function isqrt(x: bigint): bigint {
  if (x < 0n) throw new RangeError("isqrt of a negative number");
  if (x < 2n ** 52n) {
    let r = BigInt(Math.floor(Math.sqrt(Number(x))));
    while (r * r > x) r -= 1n;
    while ((r + 1n) * (r + 1n) <= x) r += 1n;
    return r;
  }
  let r = 1n << BigInt((bitLength(x) >> 1) + 1);
  for (;;) {
    const next = (r + x / r) >> 1n;
    if (next >= r) return r;
    r = next;
  }
}

/** Floor of the cube root of x ≥ 0, by bisection. */
export function icbrt(x: bigint): bigint {
  let lo = 0n;
  let hi = 1n << BigInt(Math.ceil(bitLength(x) / 3) + 1);
  while (lo < hi) {
    const mid = (lo + hi + 1n) >> 1n;
    if (mid * mid * mid <= x) lo = mid;
    else hi = mid - 1n;
  }
  return lo;
}

export function bpow(base: bigint, exp: number): bigint {
  let result = 1n;
  for (let i = 0; i < exp; i++) result *= base;
  return result;
}

const TWO_1000 = 2 ** 1000;
const TWO_M1000 = 2 ** -1000;

/** x × 2^e without overflowing the intermediate power. */
function scale2(x: number, e: number): number {
  while (e > 1000) {
    x *= TWO_1000;
    e -= 1000;
    if (!Number.isFinite(x)) return x;
  }
  while (e < -1000) {
    x *= TWO_M1000;
    e += 1000;
    if (x === 0) return x;
  }
  return x * 2 ** e;
}

/**
 * n / d as the nearest float for any size of n and d > 0: the quotient is taken
 * with 65 bits and a sticky bit, so the one rounding to 53 bits is correct.
 */
export function ratioToFloat(n: bigint, d: bigint): number {
  if (n === 0n) return 0;
  const negative = n < 0n;
  if (negative) n = -n;
  if (n < 2n ** 53n && d < 2n ** 53n) {
    const q = Number(n) / Number(d);
    return negative ? -q : q;
  }
  const shift = 65 - (bitLength(n) - bitLength(d));
  const num = shift >= 0 ? n << BigInt(shift) : n;
  const den = shift >= 0 ? d : d << BigInt(-shift);
  let q = num / den;
  if (num % den !== 0n) q |= 1n;
  const value = scale2(Number(q), -shift);
  return negative ? -value : value;
}
