import { describe, expect, it } from "vitest";
import { charText, slot_text, value_nodes } from "./display";
import { CalcEngine } from "./engine";
import { asRational } from "./exact";
import { toStored } from "./expr";
import { SAVED_STATE_KEY } from "./saved";
import { DEFAULT_SETUP, type AnswersOverlay, type GridOverlay, type MenuOverlay } from "./state";
import { slotFromKeys, type } from "./testing/keys";

const fresh = () => new CalcEngine({ random: () => 0.5, now: () => 0 });

function answers(calc: CalcEngine): string[] {
  const o = calc.overlay as AnswersOverlay;
  expect(o?.kind).toBe("answers");
  return o.rows.map((row) => {
    const parts = row.parts
      .map((p) =>
        typeof p === "string"
          ? charText(p)
          : slot_text(value_nodes(p, "auto", 0, calc.settings.frac, calc.displaySetup())),
      )
      .join(" ");
    return row.label ? `${row.label} = ${parts}` : parts;
  });
}

function menu(calc: CalcEngine): MenuOverlay {
  expect(calc.overlay?.kind).toBe("menu");
  return calc.overlay as MenuOverlay;
}

describe("keys and results", () => {
  it("continues from Ans after a result", () => {
    const calc = type(fresh(), "1+2=*3=");
    expect(calc.result_text()).toBe("9");
    expect(slot_text(calc.editor.root)).toBe("Ans×3");
    type(calc, "/");
    expect(slot_text(calc.editor.root)).toBe("(Ans)/()");
    type(calc, "4=^");
    expect(slot_text(calc.editor.root)).toBe("Ans^()");
  });

  it("stores into the variable of the next key, and AC cancels STO", () => {
    const calc = type(fresh(), "7={sto}{sin}");
    expect(calc.vars.D.v).toBe(7);
    expect(calc.result?.suffix).toBe("→D");
    expect(calc.toast).toBe("Stored to D");
    type(calc, "{ac}8={sto}{ac}{sin}");
    expect(calc.vars.D.v).toBe(7);
    type(calc, "{ac}{sto}{rp}");
    expect(calc.vars.X.v).toBe(8);
    expect(calc.result?.suffix).toBe("Ans→x");
  });

  it("switches forms with ≈, =, S⇔D, ENG and the fraction mode", () => {
    const calc = type(fresh(), "1/3=");
    expect(calc.result_text()).toBe("(1)/(3)");
    type(calc, "{sd}");
    expect(calc.result_text()).toBe("0.3333333333");
    type(calc, "{sd}{ac}{shift}{eq}");
    expect(calc.result_text()).toBe("");
    type(calc, "2/3{shift}{eq}");
    expect(calc.result_text()).toBe("0.6666666667");
    calc.editor.root.length = 0;
    type(calc, "=");
    expect(calc.result_text()).toBe("(2)/(3)");
    type(calc, "{ac}7/3={shift}{sd}");
    expect(calc.result_text()).toBe("2⌟1⌟3");
    type(calc, "{ac}12345={eng}");
    expect(calc.result_text()).toBe("12.345×10^(3)");
    type(calc, "{shift}{eng}");
    expect(calc.result_text()).toBe("0.012345×10^(6)");
  });

  it("adds to memory M exactly", () => {
    const calc = type(fresh(), "1/3{mplus}1/6{mplus}");
    expect(asRational(calc.vars.M.ex!)).toEqual({ n: 1n, d: 2n });
    expect(calc.result?.suffix).toBe("M+");
    type(calc, "{ac}1{shift}{mplus}");
    expect(calc.vars.M.v).toBe(-0.5);
  });

  it("keeps 30 history entries, saves 15, and browses them with ▲ ▼", () => {
    const calc = fresh();
    for (let i = 1; i <= 31; i++) type(calc, `{ac}${i}=`);
    expect(calc.history).toHaveLength(30);
    expect(calc.history[0].val.v).toBe(2);
    const saved = JSON.parse(calc.to_saved_state());
    expect(saved.history).toHaveLength(15);
    expect(saved.history[0].expr).toEqual(["1", "7"]);
    type(calc, "{up}");
    expect(calc.result_text()).toBe("30");
    type(calc, "{down}{down}");
    expect(calc.result_text()).toBe("31");
    const back = new CalcEngine({ saved: calc.to_saved_state() });
    type(back, "{up}");
    expect(slot_text(back.editor.root)).toBe("31");
  });

  it("leaves a Math error with ◀ keeping the expression, and AC clears", () => {
    const calc = type(fresh(), "1:0=");
    expect(calc.overlay).toMatchObject({ kind: "error", message: "Math ERROR" });
    type(calc, "5");
    expect(calc.overlay?.kind).toBe("error");
    type(calc, "{left}");
    expect(calc.overlay).toBeNull();
    expect(slot_text(calc.editor.root)).toBe("1÷0");
    expect(calc.editor.cursor.pos).toBe(3);
    type(calc, "=");
    type(calc, "{ac}");
    expect(calc.overlay).toBeNull();
    expect(calc.editor.root).toEqual([]);
  });

  it("undoes edits and restores the expression", () => {
    const calc = type(fresh(), "12+3");
    type(calc, "{alpha}{del}");
    expect(slot_text(calc.editor.root)).toBe("12+");
    type(calc, "{del}{del}{alpha}{del}");
    expect(slot_text(calc.editor.root)).toBe("12");
  });

  it("asks for OFF and SHIFT AC to close", () => {
    expect(type(fresh(), "{shift}{ac}").wantsClose).toBe(true);
  });
});

describe("CALC and SOLVE", () => {
  it("asks A, X, B in order and repeats on =", () => {
    const calc = type(fresh(), "{alpha}{neg}*x+{alpha}{dms}{calc}");
    const asked = () => (calc.overlay?.kind === "prompt" ? calc.overlay.vars[calc.overlay.index] : null);
    expect(calc.overlay).toMatchObject({ kind: "prompt", title: "CALC", vars: ["A", "X", "B"] });
    type(calc, "2=");
    expect(asked()).toBe("X");
    type(calc, "3=4=");
    expect(calc.result_text()).toBe("10");
    type(calc, "=");
    expect(asked()).toBe("A");
    type(calc, "===");
    expect(calc.result_text()).toBe("10");
  });

  it("asks only X for Y = 2X and stores into Y", () => {
    const calc = type(fresh(), "y{alpha}{calc}2x{calc}");
    expect(calc.overlay).toMatchObject({ kind: "prompt", vars: ["X"] });
    type(calc, "5=");
    expect(calc.vars.Y.v).toBe(10);
    expect(calc.result_text()).toBe("10");
  });

  it("solves for X, else for the first variable", () => {
    const calc = type(fresh(), "x{sq}{alpha}{calc}2{shift}{calc}");
    expect(calc.overlay).toMatchObject({ kind: "prompt", title: "Solve for x" });
    type(calc, "1=");
    expect(calc.overlay).toMatchObject({ kind: "solved", variable: "X", x: { v: 1.4142135623731 }, lr: { v: 0 } });
    expect(calc.ans.v).toBe(1.4142135623731);
    const a = type(fresh(), "2{alpha}{neg}+3{alpha}{calc}0{shift}{calc}=");
    expect(a.overlay).toMatchObject({ kind: "solved", variable: "A", x: { v: -1.5 } });
    const none = type(fresh(), "x{sq}+1{alpha}{calc}0{shift}{calc}=");
    expect(none.overlay).toMatchObject({ kind: "error", message: "Can't Solve" });
    const constant = type(fresh(), "2+3{shift}{calc}");
    expect(constant.overlay).toMatchObject({ kind: "error", message: "Can't Solve" });
  });
});

describe("menus", () => {
  it("sets Fix 3 through SETUP and resets a shown result", () => {
    const calc = type(fresh(), "1/3={shift}{menu}");
    expect(menu(calc).items.map((i) => i.hint)).toEqual(["MathI/MathO", "Radian", "Norm 1", "d/c"]);
    type(calc, "313");
    expect(calc.settings).toMatchObject({ fmt: "fix", digits: 3 });
    expect(calc.overlay).toBeNull();
    expect(calc.result_text()).toBe("(1)/(3)");
    type(calc, "{shift}{menu}4{left}");
    expect(menu(calc).title).toBe("SETUP");
  });

  it("chooses the tenth item with 0 and reaches later items only by tapping", () => {
    const calc = type(fresh(), "{menu}0");
    expect(menu(calc).title).toBe("Equation/Func");
    type(calc, "{ac}{shift}7");
    type(calc, "3");
    const list = menu(calc);
    expect(list.title).toBe("Atomic & nuclear");
    expect(list.items).toHaveLength(13);
    type(calc, "{down}{down}{down}");
    expect(list.page).toBe(3);
    calc.tapMenuItem(12);
    expect(slot_text(calc.editor.root)).toBe("μₙ");
  });

  it("converts 5 m/s to 18 km/h through CONV", () => {
    const calc = type(fresh(), "5{shift}8");
    expect(menu(calc).items[3].label).toBe("Velocity");
    type(calc, "42=");
    expect(calc.result_text()).toBe("18");
    expect(type(fresh(), "1{shift}811=").result?.val.v).toBe(2.54);
  });

  it("resets all after confirmation", () => {
    const calc = type(fresh(), "5{sto}{sin}");
    calc.settings.angle = "DEG";
    type(calc, "{shift}93");
    expect(calc.overlay).toMatchObject({ kind: "confirm", question: "Initialize All?" });
    type(calc, "=");
    expect(calc.overlay).toMatchObject({ kind: "msg", lines: ["Initialized all", "", "[AC] Back"] });
    expect(calc.settings).toEqual(DEFAULT_SETUP);
    expect(calc.vars.D.v).toBe(0);
    expect(calc.history).toHaveLength(0);
  });
});

describe("applications", () => {
  /** Opens MENU, then the item keys, and fills the grid row by row. */
  function solve(menuKeys: string, cells: string): CalcEngine {
    const calc = type(fresh(), `{menu}${menuKeys}`);
    expect(calc.overlay?.kind).toBe("grid");
    return type(calc, `${cells}=`);
  }

  it("solves simultaneous equations and sets X and Y", () => {
    const calc = solve("011", "1=1=3=1={neg}1=1=");
    expect(answers(calc)).toEqual(["x = 2", "y = 1"]);
    expect(calc.vars.X.v).toBe(2);
    expect(calc.vars.Y.v).toBe(1);
    expect(answers(solve("011", "1=1=2=2=2=4="))).toEqual(["Infinite Solution"]);
    expect(answers(solve("011", "1=1=2=2=2=5="))).toEqual(["No Solution"]);
    expect(answers(solve("011", "q2{right}=1=1=1=1=0="))).toEqual(["x = 2.414213562", "y = −2.414213562"]);
  });

  it("solves polynomials exactly where it can", () => {
    expect(answers(solve("021", "1={neg}5=6="))).toEqual(["x₁ = 3", "x₂ = 2", "Min x = (5)/(2)", "Min y = −(1)/(4)"]);
    expect(answers(solve("021", "1=0=1="))).toEqual(["x₁ = i", "x₂ = − i", "Min x = 0", "Min y = 1"]);
    expect(answers(solve("022", "1={neg}6=11={neg}6="))).toEqual(["x₁ = 3", "x₂ = 2", "x₃ = 1"]);
    expect(answers(solve("021", "1=0={neg}2=")).slice(0, 2)).toEqual(["x₁ = √(2)", "x₂ = −√(2)"]);
    expect(answers(solve("021", "{neg}1=2=3=")).slice(2)).toEqual(["Max x = 1", "Max y = 4"]);
    const zero = solve("021", "0=1=1=");
    expect(zero.overlay).toMatchObject({ kind: "error", message: "Math ERROR" });
    type(zero, "{ac}");
    expect(zero.overlay?.kind).toBe("grid");
  });

  it("solves inequalities", () => {
    expect(answers(solve("{dms}14", "1=0={neg}4="))).toEqual(["X ≤ −2", "2 ≤ X"]);
    expect(answers(solve("{dms}11", "1=0=1="))).toEqual(["No Solution"]);
    expect(answers(solve("{dms}13", "1={neg}2=1="))).toEqual(["X = 1"]);
    expect(answers(solve("{dms}12", "1=0=0="))).toEqual(["X < 0", "0 < X"]);
    expect(answers(solve("{dms}14", "1=0=1="))).toEqual(["All Real Numbers"]);
  });

  it("solves ratios into X", () => {
    const calc = solve("{inv}1", "2=3=9=");
    expect(answers(calc)).toEqual(["X = 6"]);
    expect(calc.vars.X.v).toBe(6);
    // The fraction key wraps the number typed into a cell.
    expect(answers(solve("{inv}2", "1/2=3/4=9="))).toEqual(["X = (27)/(2)"]);
  });

  it("makes tables and refuses too many rows", () => {
    const calc = type(fresh(), "{menu}9x{sq}==");
    expect((calc.overlay as GridOverlay).title).toBe("Table Range");
    type(calc, "{down}5={down}0.5==");
    const table = calc.overlay as GridOverlay;
    expect(table).toMatchObject({ title: "Table", readOnly: true, col: 1 });
    expect(table.rows).toHaveLength(9);
    expect(table.cells[8].map((c) => c?.v)).toEqual([5, 25]);
    type(calc, "=");
    expect(calc.overlay).toMatchObject({ kind: "input", label: "f(x)=" });
    type(calc, "==");
    type(calc, "{down}100={down}1==");
    expect(calc.overlay).toMatchObject({ kind: "error", message: "Range ERROR" });
    type(calc, "{ac}");
    expect((calc.overlay as GridOverlay).title).toBe("Table Range");
  });

  it("returns from an error in a range cell to the grid", () => {
    const calc = type(fresh(), "{menu}9x==1:0=");
    expect(calc.overlay).toMatchObject({ kind: "error", message: "Math ERROR" });
    type(calc, "{ac}");
    expect(calc.overlay).toMatchObject({ kind: "grid", title: "Table Range" });
  });

  it("opens the application menu over a grid with a way back", () => {
    const calc = solve("011", "");
    type(calc, "{ac}{menu}");
    expect(menu(calc).back).toBeDefined();
    type(calc, "{left}");
    expect(calc.overlay?.kind).toBe("grid");
  });
});

describe("saved state", () => {
  it("round-trips setup, variables, Ans and history", () => {
    const calc = type(fresh(), "1/3={sto}{sin}");
    calc.settings.angle = "DEG";
    const back = new CalcEngine({ saved: calc.to_saved_state() });
    expect(back.settings.angle).toBe("DEG");
    expect(asRational(back.vars.D.ex!)).toEqual({ n: 1n, d: 3n });
    expect(asRational(back.ans.ex!)).toEqual({ n: 1n, d: 3n });
    expect(back.history[0].expr).toEqual(slotFromKeys("1/3"));
  });

  it.each([
    ["{", {}],
    ["[]", {}],
    [
      '{"settings":{"io":"x","angle":"GRA","fmt":"sci","digits":12,"frac":"abc"}}',
      { angle: "GRA", fmt: "sci", frac: "abc" },
    ],
  ])("reads %s field by field", (text, setup) => {
    const calc = new CalcEngine({ saved: text });
    expect(calc.settings).toEqual({ ...DEFAULT_SETUP, ...setup });
    expect(calc.overlay).toBeNull();
  });

  it("keeps only valid variables and history entries", () => {
    const text = JSON.stringify({
      vars: { A: { v: 2, ex: [["2", "1", "1", 0, 0]] }, B: { v: "3" }, Q: { v: 1 }, C: { v: 5, ex: [["x"]] } },
      ans: { v: Infinity },
      history: [{ expr: [], val: { v: 1 } }, { expr: toStored(slotFromKeys("2+2")), val: { v: 4, ex: null } }, 7],
    });
    const calc = new CalcEngine({ saved: text });
    expect(calc.vars.A.v).toBe(2);
    expect(calc.vars.B.v).toBe(0);
    expect(calc.vars.C).toEqual({ v: 5, ex: null });
    expect(calc.ans.v).toBe(0);
    expect(calc.history).toHaveLength(1);
    expect(SAVED_STATE_KEY).toBe("tn.calc.v3");
  });
});
