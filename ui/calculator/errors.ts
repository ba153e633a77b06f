// The calculator's one error type: a kind with its display message and, for a
// syntax error, the slot and index where the editor puts the cursor.

import type { Slot } from "./expr";

export type ErrorKind = "Syntax" | "Math" | "Range" | "Time Out" | "Can't Solve";

const MESSAGES: Record<ErrorKind, string> = {
  Syntax: "Syntax ERROR",
  Math: "Math ERROR",
  Range: "Range ERROR",
  "Time Out": "Time Out",
  "Can't Solve": "Can't Solve",
};

export class CalcError extends Error {
  readonly kind: ErrorKind;
  readonly slot?: Slot;
  readonly index?: number;

  constructor(kind: ErrorKind, slot?: Slot, index?: number) {
    super(MESSAGES[kind]);
    this.kind = kind;
    this.slot = slot;
    this.index = index;
  }
}

export const mathError = () => new CalcError("Math");
