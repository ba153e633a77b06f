// The calculator's state machine: `press` takes one key, edits the expression
// or runs a command, and every error it meets becomes the error overlay, so no
// key leaves the state broken. Menus and applications (menus.ts, apps.ts)
// work on the same object.

import { exactNodes, factorable, slot_text, value_nodes, type DisplaySetup } from "./display";
import { CalcError } from "./errors";
import { exAdd, exNeg, exact_from_float, type CalcValue } from "./exact";
import {
  clear,
  cloneEditor,
  cloneItems,
  containsSlot,
  deleteBack,
  goTo,
  insertChar,
  insertTemplate,
  isEmpty,
  isTemplate,
  isVariable,
  moveLeft,
  moveRight,
  moveVertical,
  newEditor,
  toEnd,
  toStart,
  VARIABLES,
  type Editor,
  type Slot,
  type TemplateName,
  type VarName,
} from "./expr";
import { evaluate_expression, solve_equation, storedValue, type Env, type EvalResult } from "./evaluate";
import { ZERO } from "./functions";
import { keyAction, VARIABLE_KEYS, variableLabel, type Action, type Command, type KeyId, type Layer } from "./keys";
import {
  chooseMenuItem,
  menuKey,
  openAppMenu,
  openConstMenu,
  openConvMenu,
  openOptnMenu,
  openResetMenu,
  openSetup,
} from "./menus";
import { appOverlayKey, newAppData, tapGridCell, tapTitleBack, type AppData } from "./overlays";
import { loadSavedState, savedStateText } from "./saved";
import {
  DEFAULT_SETUP,
  isAppOverlay,
  mathOutput,
  type HistoryEntry,
  type Overlay,
  type PromptOverlay,
  type Result,
  type Setup,
} from "./state";

export const HISTORY_LIMIT = 30;
export const UNDO_LIMIT = 40;

/** Characters that, typed after a result, continue from Ans. */
const CONTINUES_ANS = new Set(["+", "-", "×", "÷", "²", "³", "⁻¹", "!", "%", "nPr", "nCr", "°", "°u", "r", "g"]);

export interface CalculatorOptions {
  /** Milliseconds of a monotonic clock (∫, Σ and SOLVE deadlines). */
  now?: () => number;
  /** Uniform in [0, 1) (Ran#, RanInt#). */
  random?: () => number;
  /** The text stored under "tn.calc.v3", read once. */
  saved?: string | null;
}

function zeroVariables(): Record<VarName, CalcValue> {
  return Object.fromEntries(VARIABLES.map((v) => [v, ZERO])) as Record<VarName, CalcValue>;
}

export class CalcEngine {
  settings: Setup = { ...DEFAULT_SETUP };
  vars = zeroVariables();
  ans: CalcValue = ZERO;
  editor: Editor = newEditor();
  result: Result | null = null;
  overlay: Overlay | null = null;
  shift = false;
  alpha = false;
  sto = false;
  insWrap = false;
  calcMode = false;
  history: HistoryEntry[] = [];
  histPos = -1;
  undoStack: Editor[] = [];
  toast: string | null = null;
  wantsClose = false;
  version = 0;
  apps: AppData = newAppData();
  readonly now: () => number;
  readonly random: () => number;

  constructor(options: CalculatorOptions = {}) {
    this.now = options.now ?? (() => performance.now());
    this.random = options.random ?? Math.random;
    if (options.saved) loadSavedState(this, options.saved);
  }

  // ---- entry points ----

  press(key: KeyId): void {
    this.guard(() => this.handle(key));
  }

  /** Runs one call from a key or a tap; an error becomes the error overlay. */
  guard(work: () => void): void {
    const from = isAppOverlay(this.overlay) ? this.overlay : undefined;
    try {
      work();
    } catch (error) {
      const e = error instanceof CalcError ? error : new CalcError("Math");
      this.overlay = { kind: "error", message: e.message, slot: e.slot, index: e.index, back: from };
    }
    this.version++;
  }

  /** A tap on a menu item, counted across pages. */
  tapMenuItem(index: number): void {
    this.guard(() => {
      if (this.overlay?.kind === "menu") chooseMenuItem(this, this.overlay, index);
    });
  }

  /** A tap on a variable of the recall overlay. */
  tapRecall(variable: VarName): void {
    this.guard(() => {
      if (this.overlay?.kind !== "recall") return;
      this.overlay = null;
      this.typeChar(variable);
    });
  }

  tapGridCell(row: number, col: number): void {
    this.guard(() => tapGridCell(this, row, col));
  }

  /** The "◀" of an overlay's title. */
  tapBack(): void {
    this.guard(() => tapTitleBack(this));
  }

  /** Escape's first use: drop a pending SHIFT, ALPHA or STO; false when none was pending. */
  clearPending(): boolean {
    if (!this.shift && !this.alpha && !this.sto) return false;
    this.shift = false;
    this.alpha = false;
    this.sto = false;
    this.version++;
    return true;
  }

  result_text(): string {
    const r = this.result;
    if (!r) return "";
    const setup = this.displaySetup();
    if (r.multi) {
      return r.multi.labels
        .map((label, i) => `${label}=${slot_text(value_nodes(r.multi!.values[i], "auto", 0, r.frac, setup))}`)
        .join(", ");
    }
    return slot_text(value_nodes(r.val, r.form, r.engShift, r.frac, setup));
  }

  to_saved_state(): string {
    return savedStateText(this);
  }

  displaySetup(): DisplaySetup {
    return { fmt: this.settings.fmt, digits: this.settings.digits, mathOutput: mathOutput(this.settings) };
  }

  env(): Env {
    const { angle, fmt, digits } = this.settings;
    return { angle, vars: this.vars, ans: this.ans, display: { fmt, digits }, now: this.now, random: this.random };
  }

  // ---- key handling ----

  private handle(key: KeyId): void {
    this.toast = null;
    if (key === "on") {
      this.allClear();
      this.overlay = null;
      return;
    }
    if (key === "shift" || key === "alpha") {
      const on = key === "shift" ? !this.shift : !this.alpha;
      this.shift = key === "shift" && on;
      this.alpha = key === "alpha" && on;
      return;
    }
    const layer: Layer = this.shift ? "shift" : this.alpha ? "alpha" : "plain";
    this.shift = false;
    this.alpha = false;
    if (key === "frac" && layer === "plain" && !this.result) this.insWrap = true;
    if (layer === "shift" && key === "ac") {
      this.wantsClose = true;
      return;
    }
    if (layer === "shift" && key === "menu") return openSetup(this);
    if (key === "menu" && isAppOverlay(this.overlay)) return openAppMenu(this, this.overlay);
    // A wrap set for this key (or by INS) is used by a grid or input, never kept past an overlay.
    if (this.overlay) return this.overlayKey(key, layer, this.takeWrap());
    if (key === "menu") return openAppMenu(this);
    if (this.sto) {
      this.sto = false;
      const variable = VARIABLE_KEYS[key];
      if (variable) return this.store(variable);
      if (key === "ac") return;
    }
    const wrap = this.takeWrap();
    if (key === "left" || key === "right") {
      if (this.result) this.leaveResult(key === "left" ? "end" : "start");
      else (key === "left" ? moveLeft : moveRight)(this.editor);
      return;
    }
    if (key === "up" || key === "down") {
      if (this.result || isEmpty(this.editor)) this.browse(key);
      else moveVertical(this.editor, key);
      return;
    }
    const action = keyAction(key, layer);
    if (action) this.run(action, wrap);
  }

  private takeWrap(): boolean {
    const wrap = this.insWrap;
    this.insWrap = false;
    return wrap;
  }

  private run(action: Action, wrap: boolean): void {
    switch (action.t) {
      case "ins":
        return this.typeChar(action.ch);
      case "tpl":
        return this.typeTemplate(action.name, wrap);
      case "toast":
        this.toast = action.text;
        return;
      case "cmd":
        return this.command(action.cmd);
    }
  }

  private overlayKey(key: KeyId, layer: Layer, wrap: boolean): void {
    const o = this.overlay!;
    switch (o.kind) {
      case "error":
        return this.errorKey(o, key);
      case "msg":
        if (key === "ac" || key === "left" || key === "eq") this.overlay = null;
        return;
      case "confirm":
        if (key === "eq") {
          o.action();
          if (this.overlay === o) this.overlay = null;
        } else if (key === "ac") this.overlay = null;
        return;
      case "recall": {
        const variable = VARIABLE_KEYS[key];
        if (key === "ac" || key === "left") this.overlay = null;
        else if (variable) {
          this.overlay = null;
          this.typeChar(variable);
        }
        return;
      }
      case "solved":
        if (key === "ac") {
          this.overlay = null;
          this.result = null;
        } else if (key === "eq" || (key === "calc" && layer === "shift")) {
          this.overlay = null;
          this.startSolve();
        } else if (key === "left" || key === "right") {
          this.overlay = null;
          (key === "left" ? toEnd : toStart)(this.editor);
        }
        return;
      case "prompt":
        return this.promptKey(o, key, layer);
      case "menu":
        return menuKey(this, o, key);
      default:
        return appOverlayKey(this, o, key, layer, wrap);
    }
  }

  private errorKey(o: Extract<Overlay, { kind: "error" }>, key: KeyId): void {
    if (o.back) {
      if (["ac", "left", "right", "del", "eq"].includes(key)) this.overlay = o.back;
      return;
    }
    if (key === "ac") {
      this.overlay = null;
      this.allClear();
    } else if (key === "left" || key === "right" || key === "del") {
      this.overlay = null;
      this.result = null;
      this.calcMode = false;
      if (o.slot && containsSlot(this.editor.root, o.slot)) goTo(this.editor, o.slot, o.index ?? o.slot.length);
      else toEnd(this.editor);
    }
  }

  // ---- editing ----

  private snapshot(): void {
    this.undoStack.push(cloneEditor(this.editor));
    if (this.undoStack.length > UNDO_LIMIT) this.undoStack.shift();
  }

  private freshStart(): void {
    this.snapshot();
    clear(this.editor);
    this.result = null;
    this.calcMode = false;
    this.histPos = -1;
  }

  typeChar(ch: string): void {
    if (this.result) {
      this.freshStart();
      if (CONTINUES_ANS.has(ch)) insertChar(this.editor, "Ans");
    } else this.snapshot();
    insertChar(this.editor, ch);
  }

  typeTemplate(name: TemplateName, wrap: boolean): void {
    if (this.result) {
      this.freshStart();
      if (name === "frac" || name === "pow") insertChar(this.editor, "Ans");
      insertTemplate(this.editor, name, name === "frac");
      return;
    }
    this.snapshot();
    insertTemplate(this.editor, name, wrap);
  }

  leaveResult(cursor: "end" | "start"): void {
    if (!this.result) return;
    this.result = null;
    (cursor === "end" ? toEnd : toStart)(this.editor);
  }

  allClear(): void {
    clear(this.editor);
    this.result = null;
    this.calcMode = false;
    this.sto = false;
    this.insWrap = false;
    this.histPos = -1;
  }

  private browse(dir: "up" | "down"): void {
    if (this.history.length === 0) return;
    const browsing = this.histPos >= 0;
    let i = browsing ? this.histPos : this.result ? this.history.length - 1 : this.history.length;
    i += dir === "up" ? -1 : 1;
    if (i < 0) i = 0;
    if (i > this.history.length - 1) {
      if (!browsing) return;
      i = this.history.length - 1;
    }
    const entry = this.history[i];
    this.histPos = i;
    this.editor = newEditor(cloneItems(entry.expr));
    this.result = { val: entry.val, form: "auto", engShift: 0, frac: this.settings.frac, multi: entry.multi };
  }

  // ---- commands ----

  private command(c: Command): void {
    switch (c) {
      case "AC":
        return this.allClear();
      case "OFF":
        this.wantsClose = true;
        return;
      case "DEL":
        if (this.result) return this.leaveResult("end");
        this.snapshot();
        return deleteBack(this.editor);
      case "INS":
        this.leaveResult("end");
        this.insWrap = true;
        this.toast = "INS: next template wraps";
        return;
      case "UNDO": {
        const last = this.undoStack.pop();
        if (last) this.editor = last;
        this.result = null;
        return;
      }
      case "EQ":
        return this.calcMode ? this.startCalc() : this.equals(false);
      case "APPROX":
        return this.equals(true);
      case "SD":
        return this.toggleExact();
      case "FRAC_MODE":
        if (!this.ensureResult()) return;
        this.result!.frac = this.result!.frac === "dc" ? "abc" : "dc";
        if (this.result!.form !== "auto" && this.result!.form !== "dec") this.result!.form = "auto";
        return;
      case "ENG":
      case "ENG_LEFT":
        return this.engineering(c === "ENG_LEFT");
      case "DMS":
        if (!this.result) return this.typeChar("°");
        this.result.form = this.result.form === "dms" ? "auto" : "dms";
        return;
      case "FACT":
        if (!this.ensureResult()) return;
        if (!factorable(this.result!.val.v)) throw new CalcError("Math");
        this.result!.form = this.result!.form === "fact" ? "auto" : "fact";
        return;
      case "STO":
        if (!this.result && !isEmpty(this.editor)) this.equals(false);
        if (!this.overlay) this.sto = true;
        return;
      case "RECALL":
        this.overlay = { kind: "recall" };
        return;
      case "M_PLUS":
      case "M_MINUS":
        return this.memory(c === "M_PLUS");
      case "CALC":
        return this.startCalc();
      case "SOLVE":
        return this.startSolve();
      case "OPTN":
        this.leaveResult("end");
        return openOptnMenu(this);
      case "CONST":
        this.leaveResult("end");
        return openConstMenu(this);
      case "CONV":
        this.leaveResult("end");
        return openConvMenu(this);
      case "RESET":
        return openResetMenu(this);
      case "QR":
        this.overlay = {
          kind: "msg",
          title: "QR Code",
          lines: ["QR codes aren't available", "in Tessarine.", "", "[AC] Back"],
        };
        return;
    }
  }

  /** Evaluates when no result is shown; true when a result is shown and no overlay came up. */
  private ensureResult(): boolean {
    if (!this.result && !isEmpty(this.editor)) this.equals(false);
    return this.result !== null && this.overlay === null;
  }

  private equals(approx: boolean): void {
    if (isEmpty(this.editor)) {
      if (this.result) this.result.form = approx ? "approx" : "auto";
      return;
    }
    this.commit(evaluate_expression(this.editor.root, this.env(), false), approx);
  }

  private commit(r: EvalResult, approx = false): void {
    const value = r.kind === "pair" ? r.values[0] : r.value;
    const multi = r.kind === "pair" ? { labels: r.labels, values: r.values } : undefined;
    this.ans = value;
    if (multi) {
      this.vars.X = multi.values[0];
      this.vars.Y = multi.values[1];
    }
    this.result = { val: value, form: approx ? "approx" : "auto", engShift: 0, frac: this.settings.frac, multi };
    this.history.push({ expr: cloneItems(this.editor.root), val: value, multi });
    if (this.history.length > HISTORY_LIMIT) this.history.shift();
    this.histPos = -1;
    toEnd(this.editor);
  }

  private toggleExact(): void {
    if (!this.ensureResult()) return;
    const r = this.result!;
    if (r.multi) return;
    if (r.form !== "auto") r.form = "auto";
    else if (exactNodes(r.val.ex, r.frac)) r.form = mathOutput(this.settings) ? "dec" : "exact";
  }

  private engineering(left: boolean): void {
    if (!this.ensureResult()) return;
    const r = this.result!;
    if (r.multi) return;
    if (r.form !== "eng") {
      r.form = "eng";
      r.engShift = left ? 1 : 0;
    } else r.engShift += left ? 1 : -1;
  }

  private memory(plus: boolean): void {
    if (!this.ensureResult()) return;
    const r = this.result!;
    const m = this.vars.M;
    const v = plus ? m.v + r.val.v : m.v - r.val.v;
    const ex = m.ex && r.val.ex ? exAdd(m.ex, plus ? r.val.ex : exNeg(r.val.ex)) : exact_from_float(v);
    this.vars.M = { v, ex };
    r.suffix = plus ? "M+" : "M−";
  }

  private store(variable: VarName): void {
    const label = variableLabel(variable);
    if (this.result) {
      this.vars[variable] = this.result.val;
      this.result.suffix = `→${label}`;
    } else {
      this.vars[variable] = this.ans;
      this.result = { val: this.ans, form: "auto", engShift: 0, frac: this.settings.frac, suffix: `Ans→${label}` };
    }
    this.toast = `Stored to ${label}`;
  }

  // ---- CALC and SOLVE ----

  private startCalc(): void {
    if (isEmpty(this.editor)) return;
    let vars = variablesOf(this.editor.root);
    const [first, second] = this.editor.root;
    if (isVariable(first) && second === "=") vars = vars.filter((v) => v !== first);
    this.result = null;
    this.calcMode = true;
    if (vars.length === 0) return this.finishCalc();
    this.overlay = this.prompt("calc", vars, 0);
  }

  private finishCalc(): void {
    this.overlay = null;
    const r = evaluate_expression(this.editor.root, this.env(), true);
    if (r.kind === "assign") {
      this.vars[r.variable] = r.value;
      return this.commit({ kind: "value", value: r.value });
    }
    this.commit(r);
  }

  private startSolve(): void {
    this.leaveResult("end");
    if (isEmpty(this.editor)) return;
    const vars = variablesOf(this.editor.root);
    if (vars.length === 0) throw new CalcError("Can't Solve");
    const solveFor = vars.includes("X") ? "X" : vars[0];
    this.overlay = this.prompt("solve", [...vars.filter((v) => v !== solveFor), solveFor], 0, solveFor);
  }

  private finishSolve(variable: VarName): void {
    this.overlay = null;
    const { x, lr } = solve_equation(this.editor.root, this.env(), this.vars[variable].v, variable);
    const value = storedValue(x);
    this.vars[variable] = value;
    this.ans = value;
    this.overlay = { kind: "solved", expr: this.editor.root, variable, x: value, lr: storedValue(lr) };
  }

  private prompt(mode: "calc" | "solve", vars: VarName[], index: number, solveFor?: VarName): PromptOverlay {
    const variable = vars[index];
    const title =
      mode === "calc" ? "CALC" : variable === solveFor ? `Solve for ${variableLabel(variable)}` : "SOLVE: set values";
    return { kind: "prompt", mode, title, vars, index, editor: newEditor(), solveFor };
  }

  private promptKey(p: PromptOverlay, key: KeyId, layer: Layer): void {
    const leave = () => {
      this.overlay = null;
      this.calcMode = false;
      toEnd(this.editor);
    };
    if (key === "eq" && layer === "plain") {
      const variable = p.vars[p.index];
      if (!isEmpty(p.editor)) {
        const r = evaluate_expression(p.editor.root, this.env(), false);
        this.vars[variable] = r.kind === "pair" ? r.values[0] : r.kind === "assign" ? r.value : r.value;
      }
      if (p.index + 1 < p.vars.length) this.overlay = this.prompt(p.mode, p.vars, p.index + 1, p.solveFor);
      else if (p.mode === "calc") this.finishCalc();
      else this.finishSolve(p.solveFor!);
      return;
    }
    if (key === "up" || key === "down") {
      const i = Math.max(0, Math.min(p.vars.length - 1, p.index + (key === "up" ? -1 : 1)));
      this.overlay = this.prompt(p.mode, p.vars, i, p.solveFor);
      return;
    }
    if (key === "left") {
      if (isEmpty(p.editor)) leave();
      else moveLeft(p.editor);
      return;
    }
    if (key === "right") return moveRight(p.editor);
    if (key === "del" && layer === "plain") return deleteBack(p.editor);
    if (key === "ac" && layer === "plain") {
      leave();
      this.result = null;
      return;
    }
    if (key === "calc" && layer === "plain") {
      if (p.mode === "calc") leave();
      return;
    }
    const action = keyAction(key, layer);
    if (action?.t === "ins") insertChar(p.editor, action.ch);
    else if (action?.t === "tpl") insertTemplate(p.editor, action.name, false);
  }
}

const BOUND_BODY = new Set<TemplateName>(["integ", "deriv", "sum"]);

/** A to F, M, X, Y in order of first appearance; X inside ∫, d/dx and Σ bodies doesn't count. */
export function variablesOf(slot: Slot, out: VarName[] = [], bound = false): VarName[] {
  for (const item of slot) {
    if (isTemplate(item)) {
      item.slots.forEach((s, i) => variablesOf(s, out, bound || (i === 0 && BOUND_BODY.has(item.kind))));
    } else if (isVariable(item) && !(bound && item === "X") && !out.includes(item)) out.push(item);
  }
  return out;
}
