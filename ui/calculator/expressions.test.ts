import { describe, expect, it } from "vitest";
import { slot_text } from "./display";
import { CalcEngine } from "./engine";
import { CalcError } from "./errors";
import { evaluate_expression, solve_equation, type Env } from "./evaluate";
import { asRational } from "./exact";
import {
  deleteBack,
  fromStored,
  insertChar,
  insertTemplate,
  isTemplate,
  makeTemplate,
  moveLeft,
  moveRight,
  moveVertical,
  newEditor,
  toStored,
  VARIABLES,
} from "./expr";
import { ZERO } from "./functions";
import type { AngleUnit } from "./exact";
import { slotFromKeys, type } from "./testing/keys";

function env(angle: AngleUnit = "RAD", extra: Partial<Env> = {}): Env {
  const vars = Object.fromEntries(VARIABLES.map((v) => [v, ZERO])) as Env["vars"];
  return { angle, vars, ans: ZERO, display: { fmt: "norm1", digits: 0 }, ...extra };
}

function value(keys: string, angle: AngleUnit = "RAD", extra: Partial<Env> = {}) {
  const r = evaluate_expression(slotFromKeys(keys), env(angle, extra));
  if (r.kind !== "value") throw new Error("not a single value");
  return r.value;
}

function failure(keys: string, angle: AngleUnit = "RAD", extra: Partial<Env> = {}): CalcError {
  try {
    value(keys, angle, extra);
  } catch (error) {
    if (error instanceof CalcError) return error;
    throw error;
  }
  throw new Error(`${keys} did not fail`);
}

describe("grammar", () => {
  it.each([
    ["6:2(1+2)", 1],
    ["5{shift}{div}2*2", 20],
    ["2+3{shift}{mul}2", 8],
    ["{neg}2{sq}", -4],
    ["-2{sq}", -4],
    ["({neg}8)^1/3", -2],
    ["2p3", 6 * Math.PI],
    ["2(3)4", 24],
    ["10:2:5", 1],
    ["8:2x", 2],
    ["s30", 0.5],
    ["{lp}{shift}{lp}{neg}3{right}+1)", 4],
    ["4!{inv}", 1 / 24],
    ["50{shift}{ans}", 0.5],
    ["2{e10}3", 2000],
    ["{e10}{neg}2", 0.01],
    ["1{shift}{e10}", Math.PI],
  ])("%s = %s", (keys, expected) => {
    const angle = keys.startsWith("s30") ? "DEG" : "RAD";
    expect(value(keys, angle, { vars: { ...env().vars, X: { v: 2, ex: null } } }).v).toBeCloseTo(expected, 12);
  });

  it("reads 2°30°0° as 2.5 in every angle unit", () => {
    for (const angle of ["DEG", "RAD", "GRA"] as AngleUnit[]) {
      expect(value("2[°]30[°]0[°]", angle).v).toBe(2.5);
    }
  });

  it.each([
    ["1..2", 4],
    [".", 1],
    ["2+", 2],
    ["2)", 1],
    ["2;3", 1],
    ["^2", 0],
    ["2{alpha}{calc}3", 1],
    ["{shift}{add}1)", 2],
    ["", 0],
  ])("%s is a Syntax error at index %i of the slot", (keys, index) => {
    const e = failure(keys);
    expect(e.kind).toBe("Syntax");
    expect(e.index).toBe(index);
  });

  it("places a syntax error inside a template's slot", () => {
    const root = slotFromKeys("1+q2+");
    let error: unknown;
    try {
      evaluate_expression(root, env());
    } catch (e) {
      error = e;
    }
    const sqrt = root[2];
    expect(isTemplate(sqrt) && (error as CalcError).slot).toBe(isTemplate(sqrt) && sqrt.slots[0]);
    expect((error as CalcError).index).toBe(2);
  });
});

describe("domains and exact results", () => {
  it.each([
    ["({neg}8)^1/2"],
    ["1:0"],
    ["0^0"],
    ["q{neg}1"],
    ["l0"],
    ["{shift}{sin}2"],
    ["70{shift}{inv}"],
    ["3{shift}{div}4"],
    ["2.5{shift}{mul}1"],
    ["10^100"],
    ["{shift}{sqrt}8{right}{shift}{pow}0{right}8"],
  ])("%s is a Math error", (keys) => {
    expect(failure(keys).kind).toBe("Math");
  });

  it("keeps exact values exact", () => {
    const rational = (keys: string, angle: AngleUnit = "RAD") => {
      const r = asRational(value(keys, angle).ex!);
      return r && `${r.n}/${r.d}`;
    };
    expect(rational("0.1+0.2")).toBe("3/10");
    expect(rational("{shift}{sin}1:2)", "DEG")).toBe("30/1");
    expect(rational("{logb}2{right}8")).toBe("3/1");
    expect(rational("{logb}4{right}2")).toBe("1/2");
    expect(rational("200{shift}{div}100")).not.toBeNull();
    expect(rational("(2:3)^{neg}3")).toBe("27/8");
    expect(value("s1)").ex).toBeNull();
    expect(value("2^0.5").ex).toEqual([{ n: 1n, d: 1n, rad: 2n, pi: 0, ee: 0 }]);
    expect(value("{shift}{ln}2").v).toBeCloseTo(Math.E ** 2, 12);
    expect(rational("l{shift}{ln}3")).toBe("3/1");
  });

  it("converts angle units, engineering symbols and units", () => {
    expect(value("p[r]", "DEG").v).toBe(180);
    expect(asRational(value("90[°u]", "RAD").ex!.map((t) => ({ ...t, pi: 0 })))).toEqual({ n: 1n, d: 2n });
    expect(value("200[g]", "DEG").v).toBe(180);
    expect(value("5[v:kmh>ms]").v).toBeCloseTo(25 / 18, 14);
    expect(value("5[v:ms>kmh]").v).toBe(18);
    expect(value("36[v:kmh>ms]").v).toBe(10);
    expect(value("1[v:in>cm]").v).toBe(2.54);
    expect(value("2.54[v:cm>in]").v).toBe(1);
    expect(value("212[v:F>C]").v).toBe(100);
    expect(value("3[k:k]").v).toBe(3000);
    expect(value("2[c:atm]").v).toBe(202650);
    expect(failure("[c:nope]").kind).toBe("Syntax");
  });

  it("answers Pol and Rec as two labelled values", () => {
    const pol = evaluate_expression(slotFromKeys("{shift}{add}1;1)"), env("DEG"));
    expect(pol).toMatchObject({ kind: "pair", labels: ["r", "θ"] });
    if (pol.kind === "pair") {
      expect(pol.values[0].v).toBeCloseTo(Math.SQRT2, 14);
      expect(pol.values[1].v).toBe(45);
    }
    const inner = value("2{shift}{sub}2;90)", "DEG");
    expect(inner.v).toBe(0);
  });

  it("draws random numbers from the injected source", () => {
    expect(value("{shift}{dot}", "RAD", { random: () => 0.4567 }).v).toBe(0.456);
    expect(value("{alpha}{dot}1;6)", "RAD", { random: () => 0.999 }).v).toBe(6);
    expect(failure("{alpha}{dot}6;1)").kind).toBe("Math");
  });
});

describe("calculus and SOLVE", () => {
  it("integrates, differentiates and sums", () => {
    expect(value("{integ}x{sq}{right}0{right}3").v).toBeCloseTo(9, 12);
    expect(value("{integ}x{right}3{right}0").v).toBe(-4.5);
    expect(value("{shift}{integ}x{shift}{sq}{right}2").v).toBeCloseTo(12, 10);
    const sum = value("{shift}{x}x{right}1{right}100");
    expect(sum.v).toBe(5050);
    expect(asRational(sum.ex!)).toEqual({ n: 5050n, d: 1n });
  });

  it("gives up with a Time Out by count and by the clock", () => {
    expect(failure("{shift}{x}x{right}1{right}2000001").kind).toBe("Time Out");
    let t = 0;
    const now = () => (t += 100);
    expect(failure("{shift}{x}x{right}1{right}10000", "RAD", { now }).kind).toBe("Time Out");
    // A body that needs ever smaller panels runs out of its 4000 panels (the clock stands still).
    expect(failure("{integ}s1/x{right}){right}0.0001{right}1", "RAD", { now: () => 0 }).kind).toBe("Time Out");
    expect(failure("{shift}{x}x{right}1{right}2000001", "RAD", { now: () => 0 }).kind).toBe("Time Out");
  });

  it("stops derivatives of points outside the domain with a Math error", () => {
    expect(failure("{shift}{integ}qx{right}{right}0.01").kind).toBe("Math");
    expect(failure("{shift}{x}x{right}2{right}1").kind).toBe("Math");
  });

  it("solves by Newton and by the bracket scan, and says when it can't", () => {
    const solve = (keys: string, start: number) => solve_equation(slotFromKeys(keys), env(), start, "X");
    expect(solve("x{sq}{alpha}{calc}2", 1)).toEqual({ x: 1.4142135623731, lr: 0 });
    expect(solve("x{sq}-4", 0)).toEqual({ x: 2, lr: 0 });
    expect(() => solve("x{sq}+1{alpha}{calc}0", 1)).toThrow("Can't Solve");
    expect(() => solve("qx", -5)).toThrow("Can't Solve");
  });
});

describe("editing", () => {
  it("wraps the operand before the cursor into a template", () => {
    const cases: [string, string][] = [
      ["23", "(23)/()"],
      ["2(1+3)", "2((1+3))/()"],
      ["sx)", "(sin(X))/()"],
      ["2x", "2(X)/()"],
      ["2+", "2+()/()"],
    ];
    for (const [keys, text] of cases) {
      const ed = newEditor(slotFromKeys(keys));
      insertTemplate(ed, "frac", true);
      expect(slot_text(ed.root)).toBe(text);
      expect(ed.cursor.pos).toBe(0);
    }
    const pow = newEditor(slotFromKeys("23"));
    insertTemplate(pow, "pow", true);
    insertChar(pow, "2");
    expect(slot_text(pow.root)).toBe("23^(2)");
  });

  it("moves through templates and dissolves one deleted from its first slot", () => {
    const ed = newEditor();
    insertTemplate(ed, "frac");
    insertChar(ed, "1");
    moveVertical(ed, "down");
    insertChar(ed, "2");
    expect(slot_text(ed.root)).toBe("(1)/(2)");
    moveRight(ed);
    expect(ed.cursor).toEqual({ slot: ed.root, pos: 1 });
    moveLeft(ed);
    deleteBack(ed);
    expect(slot_text(ed.root)).toBe("(1)/()");
    moveVertical(ed, "up");
    moveLeft(ed);
    deleteBack(ed);
    expect(ed.root).toEqual(["1"]);
    const full = newEditor(slotFromKeys("1/2"));
    full.cursor = { slot: full.root, pos: 1 };
    deleteBack(full);
    expect(full.cursor.pos).toBe(1);
    const frac = full.root[0];
    expect(isTemplate(frac) && full.cursor.slot).toBe(isTemplate(frac) && frac.slots[1]);
    const first = isTemplate(frac) ? frac.slots[0] : [];
    full.cursor = { slot: first, pos: 0 };
    deleteBack(full);
    expect(full.root).toEqual(["1", "2"]);
  });

  it("stores expressions and ignores what it cannot read back", () => {
    const slot = slotFromKeys("1/q2{right}{right}+x");
    expect(fromStored(JSON.parse(JSON.stringify(toStored(slot))))).toEqual(slot);
    expect(fromStored(["1", 5, ["nope", []], ["sqrt", ["4"]], null])).toEqual(["1", makeTemplate("sqrt", [["4"]])]);
  });

  it("puts the cursor on the syntax error when ◀ leaves the error", () => {
    const calc = type(new CalcEngine(), "1..2=");
    expect(calc.overlay).toMatchObject({ kind: "error", message: "Syntax ERROR" });
    calc.press("left");
    expect(calc.overlay).toBeNull();
    expect(calc.editor.cursor).toEqual({ slot: calc.editor.root, pos: 4 });
  });
});
