// Tokens and grammar of a slot. Templates are single tokens whose own slots are
// parsed in turn; every syntax error names the slot and index it was found at.

import { CalcError } from "./errors";
import type { CalcValue } from "./exact";
import { isTemplate, isVariable, type Slot, type Template, type TemplateName, type VarName } from "./expr";

export const FUNCTION_OPENERS = [
  "sin(",
  "cos(",
  "tan(",
  "sin⁻¹(",
  "cos⁻¹(",
  "tan⁻¹(",
  "sinh(",
  "cosh(",
  "tanh(",
  "sinh⁻¹(",
  "cosh⁻¹(",
  "tanh⁻¹(",
  "log(",
  "ln(",
  "Pol(",
  "Rec(",
  "Rnd(",
  "RanInt#(",
  "GCD(",
  "LCM(",
  "Int(",
  "Intg(",
] as const;
export type FunctionName = (typeof FUNCTION_OPENERS)[number];
const TWO_ARGUMENTS = new Set<string>(["Pol(", "Rec(", "RanInt#(", "GCD(", "LCM("]);

const OPERATORS = new Set(["+", "-", "×", "÷", "nPr", "nCr"]);
const POSTFIX = new Set(["²", "³", "⁻¹", "!", "%", "°", "°u", "r", "g"]);

type TokenKind =
  "num" | "var" | "const" | "ans" | "ran" | "op" | "neg" | "fn" | "lp" | "rp" | "comma" | "eq" | "post" | "tmpl";

interface Token {
  kind: TokenKind;
  text: string;
  index: number;
  tmpl?: Template;
}

export interface Place {
  slot: Slot;
  index: number;
}

export type BinaryOp = "+" | "-" | "×" | "÷" | "nPr" | "nCr" | "imp";

export type Node =
  | { k: "num"; text: string; exact?: CalcValue; float?: CalcValue }
  | { k: "var"; name: VarName }
  | { k: "const"; id: string; at: Place }
  | { k: "ans" }
  | { k: "ran" }
  | { k: "bin"; op: BinaryOp; a: Node; b: Node }
  | { k: "neg"; a: Node }
  | { k: "post"; op: string; a: Node }
  | { k: "pow"; a: Node; exp: Node }
  | { k: "e10"; a: Node | null; exp: Node }
  | { k: "dms"; parts: Node[] }
  | { k: "call"; fn: FunctionName; args: Node[] }
  | { k: "tmpl"; kind: TemplateName; slots: Node[] }
  | { k: "eq"; a: Node; b: Node; at: Place };

const syntax = (slot: Slot, index: number) => new CalcError("Syntax", slot, index);

function tokenize(slot: Slot): Token[] {
  const out: Token[] = [];
  for (let i = 0; i < slot.length; i++) {
    const item = slot[i];
    if (isTemplate(item)) {
      out.push({ kind: "tmpl", text: item.kind, index: i, tmpl: item });
      continue;
    }
    if (/^[0-9.]$/.test(item)) {
      let j = i;
      while (j < slot.length && typeof slot[j] === "string" && /^[0-9.]$/.test(slot[j] as string)) j++;
      const text = slot.slice(i, j).join("");
      if (text === "." || text.indexOf(".") !== text.lastIndexOf(".")) throw syntax(slot, j);
      out.push({ kind: "num", text, index: i });
      i = j - 1;
      continue;
    }
    const kind = classify(item);
    if (!kind) throw syntax(slot, i);
    out.push({ kind, text: item, index: i });
  }
  return out;
}

function classify(item: string): TokenKind | null {
  if (isVariable(item)) return "var";
  if (item === "π" || item === "e" || item.startsWith("c:")) return "const";
  if (item === "Ans") return "ans";
  if (item === "Ran#") return "ran";
  if (OPERATORS.has(item)) return "op";
  if (item === "neg") return "neg";
  if ((FUNCTION_OPENERS as readonly string[]).includes(item)) return "fn";
  if (item === "(") return "lp";
  if (item === ")") return "rp";
  if (item === ",") return "comma";
  if (item === "=") return "eq";
  if (POSTFIX.has(item) || item.startsWith("v:") || item.startsWith("k:")) return "post";
  return null;
}

class Parser {
  private i = 0;
  private readonly tokens: Token[];
  private readonly slot: Slot;

  constructor(slot: Slot) {
    this.slot = slot;
    this.tokens = tokenize(slot);
  }

  parseWhole(allowEquation: boolean): Node {
    if (this.tokens.length === 0) throw syntax(this.slot, this.slot.length);
    let node = this.sum();
    const eq = this.peek();
    if (allowEquation && eq?.kind === "eq") {
      this.i++;
      node = { k: "eq", a: node, b: this.sum(), at: { slot: this.slot, index: eq.index } };
    }
    const left = this.peek();
    if (left) throw syntax(this.slot, left.index);
    return node;
  }

  private peek(offset = 0): Token | undefined {
    return this.tokens[this.i + offset];
  }

  private isOp(...ops: string[]): boolean {
    const t = this.peek();
    return t?.kind === "op" && ops.includes(t.text);
  }

  /** One level of left-associative binary operators over the next tighter level. */
  private level(ops: string[], next: () => Node): Node {
    let a = next();
    while (this.isOp(...ops)) {
      const op = this.tokens[this.i++].text as BinaryOp;
      a = { k: "bin", op, a, b: next() };
    }
    return a;
  }

  private sum(): Node {
    return this.level(["+", "-"], () => this.product());
  }

  private product(): Node {
    return this.level(["×", "÷"], () => this.combination());
  }

  private combination(): Node {
    return this.level(["nPr", "nCr"], () => this.implied());
  }

  private startsOperand(t: Token | undefined): boolean {
    if (!t) return false;
    if (t.kind === "tmpl") return t.text !== "pow" && t.text !== "e10";
    return ["num", "var", "const", "ans", "ran", "lp", "fn"].includes(t.kind);
  }

  private implied(): Node {
    let a = this.unary();
    while (this.startsOperand(this.peek())) a = { k: "bin", op: "imp", a, b: this.postfix() };
    return a;
  }

  private unary(): Node {
    const t = this.peek();
    if (t && (t.kind === "neg" || (t.kind === "op" && (t.text === "-" || t.text === "+")))) {
      this.i++;
      const a = this.unary();
      return t.text === "+" ? a : { k: "neg", a };
    }
    return this.postfix();
  }

  private postfix(): Node {
    let a = this.primary();
    for (;;) {
      const t = this.peek();
      if (t?.kind === "post") {
        this.i++;
        a = t.text === "°" ? this.sexagesimal(a) : { k: "post", op: t.text, a };
      } else if (t?.kind === "tmpl" && (t.text === "pow" || t.text === "e10")) {
        this.i++;
        const exp = parseSlot(t.tmpl!.slots[0]);
        a = t.text === "pow" ? { k: "pow", a, exp } : { k: "e10", a, exp };
      } else return a;
    }
  }

  /** After "<a>°": up to two more "<number>°" pairs (minutes, seconds). */
  private sexagesimal(degrees: Node): Node {
    const parts = [degrees];
    while (parts.length < 3 && this.peek()?.kind === "num" && this.peek(1)?.text === "°") {
      parts.push({ k: "num", text: this.tokens[this.i].text });
      this.i += 2;
    }
    return { k: "dms", parts };
  }

  /** A closing parenthesis, which may be left out where the slot ends. */
  private close(): void {
    const t = this.peek();
    if (!t) return;
    if (t.kind !== "rp") throw syntax(this.slot, t.index);
    this.i++;
  }

  private primary(): Node {
    const t = this.tokens[this.i++];
    if (!t) throw syntax(this.slot, this.slot.length);
    switch (t.kind) {
      case "num":
        return { k: "num", text: t.text };
      case "var":
        return { k: "var", name: t.text as VarName };
      case "const":
        return { k: "const", id: t.text, at: { slot: this.slot, index: t.index } };
      case "ans":
        return { k: "ans" };
      case "ran":
        return { k: "ran" };
      case "lp": {
        const inner = this.sum();
        this.close();
        return inner;
      }
      case "fn": {
        const args = [this.sum()];
        while (this.peek()?.kind === "comma") {
          this.i++;
          args.push(this.sum());
        }
        const closing = this.peek();
        this.close();
        if (args.length !== (TWO_ARGUMENTS.has(t.text) ? 2 : 1)) {
          throw syntax(this.slot, closing ? closing.index : this.slot.length);
        }
        return { k: "call", fn: t.text as FunctionName, args };
      }
      case "tmpl": {
        const tmpl = t.tmpl!;
        if (tmpl.kind === "pow") throw syntax(this.slot, t.index);
        if (tmpl.kind === "e10") return { k: "e10", a: null, exp: parseSlot(tmpl.slots[0]) };
        return { k: "tmpl", kind: tmpl.kind, slots: tmpl.slots.map((s) => parseSlot(s)) };
      }
      default:
        throw syntax(this.slot, t.index);
    }
  }
}

/** Parses a whole slot; "=" is allowed only where the caller says so. */
export function parseSlot(slot: Slot, allowEquation = false): Node {
  return new Parser(slot).parseWhole(allowEquation);
}
