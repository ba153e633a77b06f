// The edit history behind `snapshot`: up to 200 documents to undo, a redo
// stack, and coalescing of repeated checkpoints within a sliding window.

import type { JsonObject } from "./model";

export const HISTORY_LIMIT = 200;

export interface HistoryHost {
  /** The open note's current document, or null when no note is open. */
  current(): JsonObject | null;
  /** Puts a document back as the note's; the note is then marked changed. */
  restore(doc: JsonObject): void;
}

export class EditHistory {
  private undoStack: JsonObject[] = [];
  private redoStack: JsonObject[] = [];
  private lastLabel: string | null = null;
  private lastTime = -Infinity;
  private restoring = false;

  constructor(
    private readonly host: HistoryHost,
    private readonly now: () => number,
  ) {}

  get isRestoring(): boolean {
    return this.restoring;
  }

  get undoDepth(): number {
    return this.undoStack.length;
  }

  get redoDepth(): number {
    return this.redoStack.length;
  }

  checkpoint(label: string, coalesceMs = 0): void {
    if (this.restoring) return;
    const doc = this.host.current();
    if (!doc) return;
    const t = this.now();
    if (coalesceMs > 0 && label === this.lastLabel && t - this.lastTime < coalesceMs) {
      this.lastTime = t;
      return;
    }
    this.undoStack.push(doc);
    if (this.undoStack.length > HISTORY_LIMIT) this.undoStack.shift();
    this.redoStack = [];
    this.lastLabel = label;
    this.lastTime = t;
  }

  undo(): boolean {
    return this.step(this.undoStack, this.redoStack);
  }

  redo(): boolean {
    return this.step(this.redoStack, this.undoStack);
  }

  /** A newly loaded note starts with empty stacks. */
  clear(): void {
    this.undoStack = [];
    this.redoStack = [];
    this.lastLabel = null;
    this.lastTime = -Infinity;
  }

  private step(from: JsonObject[], to: JsonObject[]): boolean {
    const entry = from.pop();
    const doc = this.host.current();
    if (!entry || !doc) return false;
    to.push(doc);
    this.lastLabel = null;
    this.restoring = true;
    try {
      if (typeof document !== "undefined" && document.activeElement instanceof HTMLElement)
        document.activeElement.blur();
      this.host.restore(entry);
    } finally {
      this.restoring = false;
    }
    return true;
  }
}
