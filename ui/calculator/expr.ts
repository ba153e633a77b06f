// The natural-display expression: slots of character tokens and templates,
// a cursor in one slot, the editing moves on them and the stored form the
// saved state keeps.

export type TemplateName =
  | "frac"
  | "mixed"
  | "sqrt"
  | "cbrt"
  | "root"
  | "pow"
  | "logb"
  | "pow10"
  | "powe"
  | "abs"
  | "integ"
  | "deriv"
  | "sum"
  | "e10";

export const TEMPLATE_SLOTS: Record<TemplateName, number> = {
  frac: 2,
  mixed: 3,
  sqrt: 1,
  cbrt: 1,
  root: 2,
  pow: 1,
  logb: 2,
  pow10: 1,
  powe: 1,
  abs: 1,
  integ: 3,
  deriv: 2,
  sum: 3,
  e10: 1,
};

export interface Template {
  kind: TemplateName;
  slots: Slot[];
}

export type Item = string | Template;
export type Slot = Item[];

export interface Cursor {
  slot: Slot;
  pos: number;
}

export interface Editor {
  root: Slot;
  cursor: Cursor;
}

export const VARIABLES = ["A", "B", "C", "D", "E", "F", "M", "X", "Y"] as const;
export type VarName = (typeof VARIABLES)[number];

export function isVariable(item: Item): item is VarName {
  return typeof item === "string" && (VARIABLES as readonly string[]).includes(item);
}

export function isTemplate(item: Item | undefined): item is Template {
  return typeof item === "object" && item !== null;
}

export function isTemplateName(name: unknown): name is TemplateName {
  return typeof name === "string" && Object.prototype.hasOwnProperty.call(TEMPLATE_SLOTS, name);
}

export function makeTemplate(kind: TemplateName, slots: Slot[] = []): Template {
  const out: Slot[] = [];
  for (let i = 0; i < TEMPLATE_SLOTS[kind]; i++) out.push(slots[i] ?? []);
  return { kind, slots: out };
}

export function newEditor(items: Slot = []): Editor {
  return { root: items, cursor: { slot: items, pos: items.length } };
}

/** Where a slot sits: the template owning it, its index there, and the template's place in its parent. */
export interface SlotPlace {
  owner: Template;
  slotIndex: number;
  parent: Slot;
  itemIndex: number;
}

export function findPlace(root: Slot, slot: Slot): SlotPlace | null {
  for (let i = 0; i < root.length; i++) {
    const item = root[i];
    if (!isTemplate(item)) continue;
    for (let s = 0; s < item.slots.length; s++) {
      if (item.slots[s] === slot) return { owner: item, slotIndex: s, parent: root, itemIndex: i };
      const inner = findPlace(item.slots[s], slot);
      if (inner) return inner;
    }
  }
  return null;
}

/** Whether the slot is the root or lies somewhere inside it. */
export function containsSlot(root: Slot, slot: Slot): boolean {
  return root === slot || findPlace(root, slot) !== null;
}

export function isEmpty(ed: Editor): boolean {
  return ed.root.length === 0;
}

export function clear(ed: Editor): void {
  ed.root.length = 0;
  ed.cursor = { slot: ed.root, pos: 0 };
}

export function toStart(ed: Editor): void {
  ed.cursor = { slot: ed.root, pos: 0 };
}

export function toEnd(ed: Editor): void {
  ed.cursor = { slot: ed.root, pos: ed.root.length };
}

export function goTo(ed: Editor, slot: Slot, pos: number): void {
  ed.cursor = { slot, pos: Math.max(0, Math.min(pos, slot.length)) };
}

export function insertChar(ed: Editor, ch: string): void {
  const { slot, pos } = ed.cursor;
  slot.splice(pos, 0, ch);
  ed.cursor = { slot, pos: pos + 1 };
}

const WRAPPABLE_SINGLE = new Set(["A", "B", "C", "D", "E", "F", "M", "X", "Y", "π", "e", "Ans"]);
const isDigitOrPoint = (item: Item) => typeof item === "string" && /^[0-9.]$/.test(item);

/** The start index of the operand that ends just before pos, or pos when there is none. */
export function operandStart(slot: Slot, pos: number): number {
  const before = slot[pos - 1];
  if (before === undefined) return pos;
  if (isTemplate(before)) return pos - 1;
  if (before === ")") {
    let depth = 0;
    for (let i = pos - 1; i >= 0; i--) {
      const item = slot[i];
      if (item === ")") depth++;
      else if (typeof item === "string" && item.endsWith("(")) {
        depth--;
        if (depth === 0) return i;
      }
    }
    return pos;
  }
  if (isDigitOrPoint(before)) {
    let i = pos - 1;
    while (i > 0 && isDigitOrPoint(slot[i - 1])) i--;
    return i;
  }
  return WRAPPABLE_SINGLE.has(before) ? pos - 1 : pos;
}

/** Templates whose cursor goes on to the second slot after wrapping. */
const WRAP_TO_SECOND = new Set<TemplateName>(["frac", "logb", "root", "integ", "deriv", "sum"]);

export function insertTemplate(ed: Editor, kind: TemplateName, wrap = false): void {
  const { slot, pos } = ed.cursor;
  const t = makeTemplate(kind);
  // The power's base is the item before it, so it is never wrapped.
  const start = wrap && kind !== "pow" ? operandStart(slot, pos) : pos;
  if (start === pos) {
    slot.splice(pos, 0, t);
    ed.cursor = { slot: t.slots[0], pos: 0 };
    return;
  }
  t.slots[0].push(...slot.splice(start, pos - start, t));
  ed.cursor =
    WRAP_TO_SECOND.has(kind) && t.slots.length > 1
      ? { slot: t.slots[1], pos: 0 }
      : { slot: t.slots[0], pos: t.slots[0].length };
}

export function deleteBack(ed: Editor): void {
  const { slot, pos } = ed.cursor;
  if (pos > 0) {
    const before = slot[pos - 1];
    if (!isTemplate(before) || before.slots.every((s) => s.length === 0)) {
      slot.splice(pos - 1, 1);
      ed.cursor = { slot, pos: pos - 1 };
      return;
    }
    const last = before.slots[before.slots.length - 1];
    const target = last.length === 0 && before.slots.length > 1 ? before.slots[before.slots.length - 2] : last;
    ed.cursor = { slot: target, pos: target.length };
    return;
  }
  const place = findPlace(ed.root, slot);
  if (!place) return;
  if (place.slotIndex > 0) {
    const prev = place.owner.slots[place.slotIndex - 1];
    ed.cursor = { slot: prev, pos: prev.length };
    return;
  }
  const contents = place.owner.slots.flat();
  place.parent.splice(place.itemIndex, 1, ...contents);
  ed.cursor = { slot: place.parent, pos: place.itemIndex };
}

export function moveLeft(ed: Editor): void {
  const { slot, pos } = ed.cursor;
  if (pos > 0) {
    const before = slot[pos - 1];
    if (isTemplate(before)) {
      const last = before.slots[before.slots.length - 1];
      ed.cursor = { slot: last, pos: last.length };
    } else ed.cursor = { slot, pos: pos - 1 };
    return;
  }
  const place = findPlace(ed.root, slot);
  if (!place) {
    ed.cursor = { slot, pos: slot.length };
    return;
  }
  if (place.slotIndex > 0) {
    const prev = place.owner.slots[place.slotIndex - 1];
    ed.cursor = { slot: prev, pos: prev.length };
  } else ed.cursor = { slot: place.parent, pos: place.itemIndex };
}

export function moveRight(ed: Editor): void {
  const { slot, pos } = ed.cursor;
  if (pos < slot.length) {
    const after = slot[pos];
    if (isTemplate(after)) ed.cursor = { slot: after.slots[0], pos: 0 };
    else ed.cursor = { slot, pos: pos + 1 };
    return;
  }
  const place = findPlace(ed.root, slot);
  if (!place) {
    ed.cursor = { slot, pos: 0 };
    return;
  }
  if (place.slotIndex < place.owner.slots.length - 1) {
    ed.cursor = { slot: place.owner.slots[place.slotIndex + 1], pos: 0 };
  } else ed.cursor = { slot: place.parent, pos: place.itemIndex + 1 };
}

/** For each template kind: the slot above or below a given slot index. */
const VERTICAL: Partial<Record<TemplateName, { up: Record<number, number>; down: Record<number, number> }>> = {
  frac: { down: { 0: 1 }, up: { 1: 0 } },
  mixed: { down: { 1: 2 }, up: { 2: 1 } },
  integ: { up: { 1: 2 }, down: { 2: 1 } },
  sum: { up: { 1: 2 }, down: { 2: 1 } },
};

/** Moves to the vertical neighbour of the nearest enclosing template that has one; false when none does. */
export function moveVertical(ed: Editor, dir: "up" | "down"): boolean {
  let slot = ed.cursor.slot;
  for (;;) {
    const place = findPlace(ed.root, slot);
    if (!place) return false;
    const target = VERTICAL[place.owner.kind]?.[dir][place.slotIndex];
    if (target !== undefined) {
      const to = place.owner.slots[target];
      ed.cursor = { slot: to, pos: to.length };
      return true;
    }
    slot = place.parent;
  }
}

function cloneSlot(slot: Slot, map: Map<Slot, Slot>): Slot {
  const copy: Slot = slot.map((item) =>
    isTemplate(item) ? { kind: item.kind, slots: item.slots.map((s) => cloneSlot(s, map)) } : item,
  );
  map.set(slot, copy);
  return copy;
}

export function cloneItems(slot: Slot): Slot {
  return cloneSlot(slot, new Map());
}

export function cloneEditor(ed: Editor): Editor {
  const map = new Map<Slot, Slot>();
  const root = cloneSlot(ed.root, map);
  return { root, cursor: { slot: map.get(ed.cursor.slot) ?? root, pos: ed.cursor.pos } };
}

/** The stored form: a text per character, [name, slot…] per template. */
export type StoredItem = string | [TemplateName, ...StoredItem[][]];

export function toStored(slot: Slot): StoredItem[] {
  return slot.map((item) => (isTemplate(item) ? [item.kind, ...item.slots.map(toStored)] : item));
}

/** Reads a stored form back, ignoring entries that are neither texts nor known templates. */
export function fromStored(data: unknown): Slot {
  if (!Array.isArray(data)) return [];
  const out: Slot = [];
  for (const entry of data) {
    if (typeof entry === "string") out.push(entry);
    else if (Array.isArray(entry) && isTemplateName(entry[0])) {
      out.push(makeTemplate(entry[0], entry.slice(1).map(fromStored)));
    }
  }
  return out;
}
