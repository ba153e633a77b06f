// The applications of the MENU: simultaneous equations, polynomial equations,
// polynomial inequalities, ratios and function tables, as grid, answers and
// input overlays around the solvers.

import { CalcError } from "./errors";
import type { CalcValue } from "./exact";
import { newEditor, type Slot, type VarName } from "./expr";
import { evaluate_expression } from "./evaluate";
import * as fn from "./functions";
import { gridCells, showMenu, type OverlayHost } from "./overlays";
import { polynomialRoots, snapAnswer, solveInequality, solveLinear, type InequalityType, type Root } from "./solvers";
import type { AnswerPart, AnswerRow, GridOverlay } from "./state";

export interface AppHost extends OverlayHost {
  vars: Record<VarName, CalcValue>;
}

const LETTERS = ["a", "b", "c", "d", "e"];
const UNKNOWNS = ["x", "y", "z", "t"];
const SIMUL_TITLES: Record<number, string> = { 2: "ax+by=c", 3: "ax+by+cz=d", 4: "ax+by+cz+dt=e" };
const POLYNOMIALS: Record<number, string> = { 2: "aX²+bX+c", 3: "aX³+bX²+cX+d", 4: "aX⁴+bX³+cX²+dX+e" };
const ROOT_LABELS = ["x₁", "x₂", "x₃", "x₄"];
/** Table rows at most, and at most with g(x). */
const TABLE_ROWS = 45;
const TABLE_ROWS_WITH_G = 30;
const TABLE_SLACK = 1e-9;

const whole = (n: number): CalcValue => ({ v: n, ex: n === 0 ? [] : [{ n: BigInt(n), d: 1n, rad: 1n, pi: 0, ee: 0 }] });

function fnContext(host: AppHost): fn.FnContext {
  const env = host.env();
  return { exact: true, angle: env.angle, display: env.display, random: env.random ?? Math.random };
}

interface GridSpec {
  key: string;
  title: string;
  columns: string[];
  rows: string[];
  hint?: string;
  /** Cells kept elsewhere; otherwise the application's grid under `key`. */
  cells?: (CalcValue | null)[][];
  exit: () => void;
  onEquals: (g: GridOverlay) => void;
}

function openGrid(host: AppHost, spec: GridSpec): GridOverlay {
  const g: GridOverlay = {
    kind: "grid",
    title: spec.title,
    columns: spec.columns,
    rows: spec.rows,
    cells: spec.cells ?? gridCells(host.apps, spec.key, spec.rows.length, spec.columns.length),
    row: 0,
    col: 0,
    editor: null,
    readOnly: false,
    hint: spec.hint,
    exit: spec.exit,
    onEquals: () => spec.onEquals(g),
  };
  host.overlay = g;
  return g;
}

function showAnswers(host: AppHost, title: string, rows: AnswerRow[], back: () => void): void {
  host.overlay = { kind: "answers", title, rows, first: 0, decimal: false, back };
}

const message = (text: string): AnswerRow => ({ label: "", parts: [text] });

/** Every cell of a coefficient grid; a failed cell is refused. */
function coefficients(g: GridOverlay): CalcValue[][] {
  return g.cells.map((row) =>
    row.map((c) => {
      if (!c) throw new CalcError("Math");
      return c;
    }),
  );
}

// ---- Equation/Func ----

export function openEquationMenu(host: AppHost): void {
  const back = () => openEquationMenu(host);
  showMenu(host, "Equation/Func", [
    {
      label: "Simul Equation",
      action: () =>
        showMenu(
          host,
          "Number of Unknowns?",
          [2, 3, 4].map((n) => ({ label: `${n} Unknowns`, action: () => openSimul(host, n) })),
          false,
          back,
        ),
    },
    {
      label: "Polynomial",
      action: () =>
        showMenu(
          host,
          "Degree?",
          [2, 3, 4].map((d) => ({ label: `${POLYNOMIALS[d]}=0`, action: () => openPolynomial(host, d) })),
          false,
          back,
        ),
    },
  ]);
}

function openSimul(host: AppHost, n: number): void {
  openGrid(host, {
    key: `simul${n}`,
    title: SIMUL_TITLES[n],
    columns: LETTERS.slice(0, n + 1),
    rows: Array.from({ length: n }, (_, i) => String(i + 1)),
    exit: () => openEquationMenu(host),
    onEquals: (g) => {
      const outcome = solveLinear(coefficients(g));
      let rows: AnswerRow[];
      if (outcome.kind === "unique") {
        rows = outcome.values.map((v, i) => ({ label: UNKNOWNS[i], parts: [v] }));
        if (n === 2) {
          host.vars.X = outcome.values[0];
          host.vars.Y = outcome.values[1];
        }
      } else rows = [message(outcome.kind === "none" ? "No Solution" : "Infinite Solution")];
      showAnswers(host, "Simul Equation", rows, () => (host.overlay = g));
    },
  });
}

function rootParts(root: Root): AnswerPart[] {
  if (!root.im) return [root.re];
  const negative = root.im.v < 0;
  const magnitude = negative ? fn.neg(root.im) : root.im;
  const im: AnswerPart[] = magnitude.v === 1 ? ["i"] : [magnitude, "i"];
  if (root.re.v === 0) return negative ? ["neg", ...im] : im;
  return [root.re, negative ? "-" : "+", ...im];
}

function openPolynomial(host: AppHost, degree: number): void {
  const title = `${POLYNOMIALS[degree]}=0`;
  openGrid(host, {
    key: `poly${degree}`,
    title,
    columns: LETTERS.slice(0, degree + 1),
    rows: [""],
    exit: () => openEquationMenu(host),
    onEquals: (g) => {
      const c = coefficients(g)[0];
      const roots = polynomialRoots(c);
      const rows: AnswerRow[] = roots.map((r, i) => ({
        label: roots.length === 1 ? "x" : ROOT_LABELS[i],
        parts: rootParts(r),
      }));
      if (degree === 2) rows.push(...extremum(host, c));
      showAnswers(host, title, rows, () => (host.overlay = g));
    },
  });
}

/** The vertex of a parabola: x = −b/(2a), y = ax² + bx + c. */
function extremum(host: AppHost, [a, b, c]: CalcValue[]): AnswerRow[] {
  const ctx = fnContext(host);
  const x = fn.div(fn.neg(b), fn.mul(whole(2), a, ctx), ctx);
  const y = fn.add(fn.add(fn.mul(a, fn.mul(x, x, ctx), ctx), fn.mul(b, x, ctx), ctx), c, ctx);
  const kind = a.v > 0 ? "Min" : "Max";
  return [
    { label: `${kind} x`, parts: [x] },
    { label: `${kind} y`, parts: [y] },
  ];
}

// ---- Inequality ----

const INEQUALITY_TYPES: InequalityType[] = ["<", ">", "≤", "≥"];

export function openInequalityMenu(host: AppHost): void {
  showMenu(
    host,
    "Inequality: Degree?",
    [2, 3, 4].map((d) => ({
      label: POLYNOMIALS[d],
      hint: `degree ${d}`,
      action: () =>
        showMenu(
          host,
          "Inequality type",
          INEQUALITY_TYPES.map((type) => ({
            label: `${POLYNOMIALS[d]}${type}0`,
            action: () => openInequality(host, d, type),
          })),
          false,
          () => openInequalityMenu(host),
        ),
    })),
  );
}

function openInequality(host: AppHost, degree: number, type: InequalityType): void {
  const title = `${POLYNOMIALS[degree]}${type}0`;
  openGrid(host, {
    key: `ineq${degree}`,
    title,
    columns: LETTERS.slice(0, degree + 1),
    rows: [""],
    exit: () => openInequalityMenu(host),
    onEquals: (g) => {
      const outcome = solveInequality(coefficients(g)[0], type);
      let rows: AnswerRow[];
      if (outcome.kind === "all") rows = [message("All Real Numbers")];
      else if (outcome.kind === "none") rows = [message("No Solution")];
      else {
        rows = outcome.pieces.map((p) => {
          if (p.kind === "point") return { label: "", parts: ["X", "=", p.at] };
          const sign = p.closed ? "≤" : "<";
          const parts: AnswerPart[] = [];
          if (p.lo) parts.push(p.lo, sign);
          parts.push("X");
          if (p.hi) parts.push(sign, p.hi);
          return { label: "", parts };
        });
      }
      showAnswers(host, title, rows, () => (host.overlay = g));
    },
  });
}

// ---- Ratio ----

const RATIO_FORMS = ["A:B=X:D", "A:B=C:X"];

export function openRatioMenu(host: AppHost): void {
  showMenu(
    host,
    "Ratio",
    RATIO_FORMS.map((form, i) => ({ label: form, action: () => openRatio(host, i) })),
  );
}

function openRatio(host: AppHost, form: number): void {
  openGrid(host, {
    key: `ratio${form}`,
    title: RATIO_FORMS[form],
    columns: form === 0 ? ["A", "B", "D"] : ["A", "B", "C"],
    rows: [""],
    exit: () => openRatioMenu(host),
    onEquals: (g) => {
      const [a, b, third] = coefficients(g)[0];
      const ctx = fnContext(host);
      const raw = form === 0 ? fn.div(fn.mul(a, third, ctx), b, ctx) : fn.div(fn.mul(b, third, ctx), a, ctx);
      const scale = Math.max(1, Math.abs(a.v), Math.abs(b.v), Math.abs(third.v));
      const x = raw.ex ? raw : snapAnswer(raw.v, scale);
      host.vars.X = x;
      showAnswers(host, RATIO_FORMS[form], [{ label: "X", parts: [x] }], () => (host.overlay = g));
    },
  });
}

// ---- Table ----

export function openTable(host: AppHost): void {
  const apps = host.apps;
  host.overlay = {
    kind: "input",
    title: "Table",
    label: "f(x)=",
    editor: newEditor(apps.f),
    hint: "Enter f(x) with [x], then [=]",
    back: () => (host.overlay = null),
    accept: () => {
      if (apps.f.length > 0) openTableG(host);
    },
  };
}

function openTableG(host: AppHost): void {
  host.overlay = {
    kind: "input",
    title: "Table",
    label: "g(x)=",
    editor: newEditor(host.apps.g),
    hint: "Optional: leave empty and press [=]",
    back: () => openTable(host),
    accept: () => openTableRange(host),
  };
}

function openTableRange(host: AppHost): void {
  openGrid(host, {
    key: "table-range",
    title: "Table Range",
    cells: host.apps.range,
    columns: ["Value"],
    rows: ["Start", "End", "Step"],
    hint: "[=] Make table",
    exit: () => openTableG(host),
    onEquals: (grid) => makeTable(host, grid),
  });
}

function valueAt(host: AppHost, f: Slot): CalcValue | null {
  try {
    const r = evaluate_expression(f, host.env(), false);
    return r.kind === "pair" ? r.values[0] : r.kind === "value" ? r.value : null;
  } catch (error) {
    if (error instanceof CalcError) return null;
    throw error;
  }
}

function makeTable(host: AppHost, range: GridOverlay): void {
  const [start, end, step] = coefficients(range).map((r) => r[0]);
  const span = (end.v - start.v) / step.v;
  if (step.v === 0 || span < -TABLE_SLACK) throw new CalcError("Range");
  const count = Math.floor(span + TABLE_SLACK) + 1;
  const withG = host.apps.g.length > 0;
  if (count > (withG ? TABLE_ROWS_WITH_G : TABLE_ROWS)) throw new CalcError("Range");
  const ctx = fnContext(host);
  const previous = host.vars.X;
  const cells: (CalcValue | null)[][] = [];
  try {
    for (let i = 0; i < count; i++) {
      const x = fn.add(start, fn.mul(step, whole(i), ctx), ctx);
      host.vars.X = x;
      const row = [x, valueAt(host, host.apps.f)];
      if (withG) row.push(valueAt(host, host.apps.g));
      cells.push(row);
    }
  } finally {
    host.vars.X = previous;
  }
  host.overlay = {
    kind: "grid",
    title: "Table",
    columns: withG ? ["x", "f(x)", "g(x)"] : ["x", "f(x)"],
    rows: cells.map((_, i) => String(i + 1)),
    cells,
    row: 0,
    col: 1,
    editor: null,
    readOnly: true,
    exit: () => openTableRange(host),
    onEquals: () => openTable(host),
  };
}
