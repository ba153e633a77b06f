#!/usr/bin/env python3
"""Writes ui/calculator/__fixtures__/reference.json: integrals, derivatives,
sums, SOLVE roots and polynomial roots computed independently with mpmath at
40 digits, each beside the calculator keys that enter the same expression and
the Norm 1 line text the display should show. Run by hand from the repository
root (Debian package python3-mpmath) and commit the output; the tests only
read it.

    python3 tools/calc-reference.py
"""
import json
import os

from mpmath import mp, mpf, cos, diff, exp, findroot, nstr, polyroots, quad, sin, sqrt

mp.dps = 40
DIGITS = 40


def text(x):
    return nstr(x, DIGITS, strip_zeros=False)


# Keys spell the expression as the calculator's keyboard map and key ids do
# ("/" makes a fraction of the operand before it, "{right}" leaves a slot).
ROWS = [
    ("integral", "{integ}4/1+x{sq}{right}{right}0{right}1", "∫(4/(1+X²),0,1)",
     quad(lambda x: 4 / (1 + x**2), [0, 1]), "3,141592654"),
    ("integral", "{integ}{shift}{ln}{neg}x{sq}{right}{right}0{right}1", "∫(e^(−X²),0,1)",
     quad(lambda x: exp(-x**2), [0, 1]), "0,7468241328"),
    ("integral", "{integ}qx{right}{right}0{right}1", "∫(√X,0,1)",
     quad(sqrt, [0, 1]), "(2)/(3)"),
    ("integral", "{integ}{shift}{lp}x{right}{right}{neg}1{right}2", "∫(Abs(X),−1,2)",
     quad(abs, [-1, 0, 2]), "(5)/(2)"),
    ("derivative", "{shift}{integ}sx){right}1", "d/dx(sin(X),1)",
     diff(sin, 1), "0,5403023059"),
    ("derivative", "{shift}{integ}x^x{right}{right}2", "d/dx(X^X,2)",
     diff(lambda x: x**x, 2), "6,772588722"),
    ("sum", "{shift}{x}1/x{sq}{right}{right}1{right}1000", "Σ(1/X²,1,1000)",
     mp.fsum(mpf(1) / k**2 for k in range(1, 1001)), "1,643934567"),
]

SOLVE_ROWS = [
    ("cx){alpha}{calc}x", "cos(X)=X", 1, findroot(lambda x: cos(x) - x, 1), "0,7390851332"),
    ("x{shift}{sq}-2x-5{alpha}{calc}0", "X³−2X−5=0", 2, findroot(lambda x: x**3 - 2 * x - 5, 2), "2,094551482"),
]

POLYNOMIALS = [
    ([1, 0, -2, -5], "2,094551482"),
    ([1, 0, -10, 0, 1], "3,14626437"),
]


def main():
    rows = [
        {"kind": kind, "keys": keys, "text": label, "reference": text(value), "display": display}
        for kind, keys, label, value, display in ROWS
    ]
    rows += [
        {"kind": "solve", "keys": keys, "text": label, "start": start, "reference": text(value), "display": display}
        for keys, label, start, value, display in SOLVE_ROWS
    ]
    for coefficients, display in POLYNOMIALS:
        roots = polyroots(coefficients, maxsteps=200, extraprec=200)
        rows.append({
            "kind": "polynomial",
            "coefficients": coefficients,
            "roots": [[text(mp.re(r)), text(mp.im(r))] for r in roots],
            "display": display,
        })
    out = os.path.join("ui", "calculator", "__fixtures__", "reference.json")
    os.makedirs(os.path.dirname(out), exist_ok=True)
    with open(out, "w", encoding="utf-8") as f:
        json.dump({"generator": "tools/calc-reference.py", "digits": DIGITS, "rows": rows}, f, ensure_ascii=False,
                  indent=2)
        f.write("\n")


if __name__ == "__main__":
    main()
