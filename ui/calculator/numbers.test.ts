import { describe, expect, it } from "vitest";
import { bitLength, ratioToFloat } from "./bigint";
import { decimalComma, slot_text, value_nodes, value_text, type DisplaySetup } from "./display";
import { CalcEngine } from "./engine";
import {
  exact_from_decimal_text,
  exact_from_float,
  exAdd,
  exRecip,
  exTerm,
  exValue,
  fraction_from_float,
  term,
  type CalcValue,
} from "./exact";
import { isTemplate } from "./expr";
import type { Setup } from "./state";
import { type } from "./testing/keys";

function calculator(setup: Partial<Setup> = {}): CalcEngine {
  const calc = new CalcEngine();
  Object.assign(calc.settings, setup);
  return calc;
}

/** What the display shows for the typed expression, as line text. */
function shows(keys: string, setup: Partial<Setup> = {}): string {
  const calc = type(calculator(setup), keys);
  if (calc.overlay?.kind === "error") return calc.overlay.message;
  return calc.result_text();
}

const norm1: DisplaySetup = { fmt: "norm1", digits: 0, mathOutput: true };
const decimal = (v: number, setup: Partial<DisplaySetup> = {}) =>
  slot_text(value_nodes({ v, ex: null }, "auto", 0, "dc", { ...norm1, ...setup }));

describe("exact forms", () => {
  it.each([
    ["1/3{right}+1/6=", {}, "(1)/(2)"],
    ["7/3=", { frac: "abc" }, "2⌟1⌟3"],
    ["7/3=", {}, "(7)/(3)"],
    ["q8=", {}, "2√(2)"],
    ["q1/2=", {}, "(√(2))/(2)"],
    ["1/1+q2=", {}, "√(2)−1"],
    ["s15)=", { angle: "DEG" }, "(√(6)−√(2))/(4)"],
    ["2p/3=", {}, "(2π)/(3)"],
    ["{neg}p/4=", {}, "−(π)/(4)"],
    ["q2{right}+q3{right}+q5=", {}, "5.382332347"],
    ["1000p=", {}, "3141.592654"],
    ["123456789/1234567=", {}, "100.0000721"],
    ["6/4=", {}, "(3)/(2)"],
    ["t90)=", { angle: "DEG" }, "Math ERROR"],
  ] as [string, Partial<Setup>, string][])("%s shows %s", (keys, setup, text) => {
    expect(shows(keys, setup)).toBe(text);
  });

  it("keeps exact forms through sums, conjugates and the reciprocal of a root", () => {
    const sqrt2 = exTerm(term(1n, 1n, 2n));
    const onePlusRoot = exAdd([term(1n)], sqrt2);
    expect(exValue(exRecip(onePlusRoot)!)).toBeCloseTo(Math.SQRT2 - 1, 15);
    // 1/(3√2) = √2/6
    expect(exRecip(exTerm(term(3n, 1n, 2n)))).toEqual([{ n: 1n, d: 6n, rad: 2n, pi: 0, ee: 0 }]);
    // √12 normalises to 2√3 and 1/3 + 1/6 merges into 1/2.
    expect(term(1n, 1n, 12n)).toEqual({ n: 2n, d: 1n, rad: 3n, pi: 0, ee: 0 });
    expect(exAdd([term(1n, 3n)], [term(1n, 6n)])).toEqual([term(1n, 2n)]);
  });

  it("turns floats and decimal texts back into exact forms", () => {
    expect(exact_from_decimal_text("6.62607015e-34")).toEqual([term(662607015n, 10n ** 42n)]);
    expect(exact_from_decimal_text("-0.25")).toEqual([term(-1n, 4n)]);
    expect(exact_from_float(0.1)).toEqual([term(1n, 10n)]);
    expect(exact_from_float(1e-20)).toBeNull();
    expect(exact_from_float(1 / 3)).toBeNull();
    expect(fraction_from_float(2 / 3)).toEqual([term(2n, 3n)]);
    expect(fraction_from_float(-0.625)).toEqual([term(-5n, 8n)]);
    expect(fraction_from_float(Math.PI)).toBeNull();
    expect(fraction_from_float(1e12)).toBeNull();
  });

  it("computes the float of a quotient of thousand-digit integers to the last bit", () => {
    const big = 10n ** 1700n;
    expect(ratioToFloat(big / 3n, big)).toBe(1 / 3);
    expect(ratioToFloat(-(2n ** 3000n), 2n ** 2999n)).toBe(-2);
    expect(bitLength(2n ** 3000n)).toBe(3001);
  });
});

describe("decimal formats", () => {
  it.each([
    [0.01, {}, "0.01"],
    [0.001, {}, "1×10^(−3)"],
    [0.001, { fmt: "norm2" }, "0.001"],
    [1e-10, { fmt: "norm2" }, "1×10^(−10)"],
    [123456789012, {}, "1.23456789×10^(11)"],
    [9999999999.6, {}, "1×10^(10)"],
    [-0.001, { fmt: "fix", digits: 2 }, "0.00"],
    [12345678901, { fmt: "fix", digits: 2 }, "1.23456789×10^(10)"],
    [2.5, { fmt: "fix", digits: 3 }, "2.500"],
    [1234.5, { fmt: "sci", digits: 3 }, "1.23×10^(3)"],
    [0, { fmt: "sci", digits: 0 }, "0.000000000×10^(0)"],
    [0, { fmt: "fix", digits: 2 }, "0.00"],
    [-42, {}, "−42"],
  ] as [number, Partial<DisplaySetup>, string][])("%s in %o shows %s", (v, setup, text) => {
    expect(decimal(v, setup)).toBe(text);
  });

  it("writes value text and copies with the decimal comma", () => {
    expect(value_text({ v: 0.001, ex: null }, norm1)).toBe("1×10^−3");
    expect(decimalComma(decimal(0.01))).toBe("0,01");
    expect(decimalComma("Pol(1,2)=1.5")).toBe("Pol(1;2)=1,5");
  });

  it("shows engineering notation with the exponent moved by the shift", () => {
    const eng = (v: number, shift: number, setup: Partial<DisplaySetup> = {}) =>
      slot_text(value_nodes({ v, ex: null }, "eng", shift, "dc", { ...norm1, ...setup }));
    expect(eng(12345, 0)).toBe("12.345×10^(3)");
    expect(eng(12345, 1)).toBe("0.012345×10^(6)");
    expect(eng(12345, -1)).toBe("12345×10^(0)");
    expect(eng(0.00012, 0)).toBe("120×10^(−6)");
    expect(eng(12345, 0, { fmt: "fix", digits: 1 })).toBe("12.3×10^(3)");
  });
});

describe("DMS and FACT", () => {
  it("shows sexagesimal degrees with carries", () => {
    const dms = (v: number) => slot_text(value_nodes({ v, ex: null }, "dms", 0, "dc", norm1));
    expect(dms(2.5)).toBe("2°30°0°");
    expect(dms(-1.2345)).toBe("−1°14°4.2°");
    expect(dms(1.9999999)).toBe("2°0°0°");
  });

  it.each([
    ["2002={shift}{dms}", "2×7×11×13"],
    ["12={shift}{dms}", "2^(2)×3"],
    ["1009*1013={shift}{dms}", "(1022117)"],
    ["10^10={shift}{dms}", "Math ERROR"],
    ["1={shift}{dms}", "Math ERROR"],
    ["2.5={shift}{dms}", "Math ERROR"],
  ])("FACT of %s is %s", (keys, text) => {
    expect(shows(keys)).toBe(text);
  });

  it("draws fractions and roots as templates, not as text", () => {
    const value: CalcValue = { v: 0.5, ex: [term(1n, 2n)] };
    const nodes = value_nodes(value, "auto", 0, "dc", norm1);
    expect(nodes).toHaveLength(1);
    expect(isTemplate(nodes[0]) && nodes[0].kind).toBe("frac");
    // Decimal output modes show the decimal unless the form asks for the exact display.
    expect(slot_text(value_nodes(value, "auto", 0, "dc", { ...norm1, mathOutput: false }))).toBe("0.5");
    expect(slot_text(value_nodes(value, "exact", 0, "dc", { ...norm1, mathOutput: false }))).toBe("(1)/(2)");
  });
});
