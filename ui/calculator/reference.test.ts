// Checks the numeric methods against values computed independently at 40
// digits (tools/calc-reference.py writes the fixture; run it by hand).

import { describe, expect, it } from "vitest";
import reference from "./__fixtures__/reference.json";
import { decimalComma, slot_text, value_nodes, type DisplaySetup } from "./display";
import { evaluate_expression, solve_equation, type Env } from "./evaluate";
import { exact_from_decimal_text } from "./exact";
import { VARIABLES } from "./expr";
import { ZERO } from "./functions";
import { polynomialRoots } from "./solvers";
import { slotFromKeys } from "./testing/keys";

interface Row {
  kind: "integral" | "derivative" | "sum" | "solve" | "polynomial";
  keys?: string;
  text?: string;
  start?: number;
  reference?: string;
  coefficients?: number[];
  roots?: [string, string][];
  display: string;
}

const rows = reference.rows as Row[];
const norm1: DisplaySetup = { fmt: "norm1", digits: 0, mathOutput: true };
const env = (): Env => ({
  angle: "RAD",
  vars: Object.fromEntries(VARIABLES.map((v) => [v, ZERO])) as Env["vars"],
  ans: ZERO,
  display: { fmt: "norm1", digits: 0 },
});
const shown = (v: { v: number; ex: import("./exact").Exact | null }) =>
  decimalComma(slot_text(value_nodes(v, "auto", 0, "dc", norm1)));

/** The bound per kind, relative to max(1, |reference|). */
const TOLERANCE: Record<Row["kind"], number> = {
  integral: 1e-11,
  sum: 1e-11,
  derivative: 1e-10,
  solve: 1e-12,
  polynomial: 1e-12,
};

function close(actual: number, expected: string, kind: Row["kind"]) {
  const ref = Number(expected);
  expect(Math.abs(actual - ref)).toBeLessThanOrEqual(TOLERANCE[kind] * Math.max(1, Math.abs(ref)));
}

describe("reference values", () => {
  it("has rows for every kind", () => {
    expect(new Set(rows.map((r) => r.kind))).toEqual(new Set(Object.keys(TOLERANCE)));
  });

  it.each(rows.filter((r) => r.kind !== "polynomial" && r.kind !== "solve").map((r) => [r.text, r] as const))(
    "%s",
    (_, row) => {
      const result = evaluate_expression(slotFromKeys(row.keys!), env());
      if (result.kind !== "value") throw new Error("expected one value");
      close(result.value.v, row.reference!, row.kind);
      expect(shown(result.value)).toBe(row.display);
    },
  );

  it.each(rows.filter((r) => r.kind === "solve").map((r) => [r.text, r] as const))("SOLVE %s", (_, row) => {
    const { x, lr } = solve_equation(slotFromKeys(row.keys!), env(), row.start!, "X");
    close(x, row.reference!, "solve");
    expect(lr).toBe(0);
    expect(shown({ v: x, ex: null })).toBe(row.display);
  });

  it.each(rows.filter((r) => r.kind === "polynomial").map((r) => [r.coefficients!.join(" "), r] as const))(
    "roots of %s",
    (_, row) => {
      const coefficients = row.coefficients!.map((c) => ({ v: c, ex: exact_from_decimal_text(String(c)) }));
      const roots = polynomialRoots(coefficients);
      const expected = [...row.roots!];
      expect(roots).toHaveLength(expected.length);
      for (const root of roots) {
        const im = root.im?.v ?? 0;
        // Each root matches one reference root, which is then used up.
        const at = expected.findIndex(
          ([re, i]) => Math.abs(Number(re) - root.re.v) < 1e-6 && Math.abs(Number(i) - im) < 1e-6,
        );
        expect(at).toBeGreaterThanOrEqual(0);
        const [re, i] = expected.splice(at, 1)[0];
        close(root.re.v, re, "polynomial");
        close(im, i, "polynomial");
      }
      expect(shown(roots[0].re)).toBe(row.display);
    },
  );
});
