// The checklist as the window holds it, and the pure steps that change it.
// The backend speaks JSON text in both directions; everything here is free of
// the page so that the rules can be checked on their own.

export interface ChecklistItem {
  id: string;
  text: string;
  done: boolean;
  /** Present (and true) only for a note: a line without a checkbox. */
  note?: true;
}

export type ChecklistItems = readonly ChecklistItem[];

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** Reads an answer of `checklist_load`; anything unreadable is an empty list. */
export function parseChecklist(answer: unknown): ChecklistItem[] {
  if (typeof answer !== "string") return [];
  let doc: unknown;
  try {
    doc = JSON.parse(answer);
  } catch {
    return [];
  }
  if (!isRecord(doc) || !Array.isArray(doc.items)) return [];
  const items: ChecklistItem[] = [];
  for (const entry of doc.items) {
    if (!isRecord(entry) || typeof entry.id !== "string" || typeof entry.text !== "string") continue;
    const item: ChecklistItem = { id: entry.id, text: entry.text, done: Boolean(entry.done) };
    if (entry.note) item.note = true;
    items.push(item);
  }
  return items;
}

/** The text `checklist_save` receives: the whole list, two spaces of indent. */
export function checklistJson(items: ChecklistItems): string {
  const clean = items.map((item) => {
    const out: ChecklistItem = { id: item.id, text: item.text, done: item.done };
    if (item.note) out.note = true;
    return out;
  });
  return JSON.stringify({ version: 1, items: clean }, null, 2);
}

/** Eight characters of a random base-36 number. */
export function newItemId(random: () => number = Math.random): string {
  let id = "";
  while (id.length < 8) id += Math.floor(random() * 36).toString(36);
  return id;
}

export function addItem(items: ChecklistItems, text: string, note: boolean, id: string): ChecklistItem[] {
  const trimmed = text.trim();
  if (!trimmed) return [...items];
  const item: ChecklistItem = { id, text: trimmed, done: false };
  if (note) item.note = true;
  return [...items, item];
}

/** Moves the item one place up (-1) or down (+1); nothing at either end. */
export function moveBy(items: ChecklistItems, id: string, step: -1 | 1): ChecklistItem[] {
  const from = items.findIndex((item) => item.id === id);
  const to = from + step;
  if (from < 0 || to < 0 || to >= items.length) return [...items];
  return moveTo(items, from, to);
}

export function moveTo(items: ChecklistItems, from: number, to: number): ChecklistItem[] {
  const next = [...items];
  const [moved] = next.splice(from, 1);
  if (moved) next.splice(Math.max(0, Math.min(to, next.length)), 0, moved);
  return next;
}

export function clearDone(items: ChecklistItems): ChecklistItem[] {
  return items.filter((item) => item.note || !item.done);
}

/** Open and done tasks; notes are neither. */
export function taskCounts(items: ChecklistItems): { open: number; done: number; tasks: number } {
  let open = 0;
  let done = 0;
  for (const item of items) {
    if (item.note) continue;
    if (item.done) done += 1;
    else open += 1;
  }
  return { open, done, tasks: open + done };
}

/**
 * Where a lifted row lands: the number of other rows whose middle lies above
 * the lifted row's middle. `middles` are the other rows' middles.
 */
export function dropIndex(liftedMiddle: number, middles: readonly number[]): number {
  return middles.filter((middle) => middle < liftedMiddle).length;
}

export interface Viewport {
  width: number;
  height: number;
  /** Width of a docked Ask pane, kept clear on the right. */
  askWidth: number;
}

export const WINDOW_MARGIN = 8;
export const FALLBACK_WIDTH = 320;
export const FALLBACK_HEIGHT = 200;

/** Keeps the window inside the page, left of a docked Ask pane. */
export function clampPlace(
  x: number,
  y: number,
  size: { width: number; height: number },
  viewport: Viewport,
): { left: number; top: number } {
  const width = size.width > 0 ? size.width : FALLBACK_WIDTH;
  const height = size.height > 0 ? size.height : FALLBACK_HEIGHT;
  return {
    left: Math.max(WINDOW_MARGIN, Math.min(x, viewport.width - viewport.askWidth - width - WINDOW_MARGIN)),
    top: Math.max(WINDOW_MARGIN, Math.min(y, viewport.height - height - WINDOW_MARGIN)),
  };
}

/** A chosen checklist file always ends in ".md" (in any letter case). */
export function withMarkdownExtension(path: string): string {
  return path.toLowerCase().endsWith(".md") ? path : path + ".md";
}

/**
 * The eraser's zigzag over a text box of this size: from 4 px inside the
 * right edge at 80% or 20% of the height, leftwards in steps of 8 to 14 px,
 * alternating between 12–22% and 78–88% of the height, until past the left.
 */
export function eraserPoints(width: number, height: number, random: () => number = Math.random): [number, number][] {
  let low = random() < 0.5;
  const points: [number, number][] = [[width - 4, height * (low ? 0.8 : 0.2)]];
  let x = width - 4;
  while (x >= 0) {
    x -= 8 + random() * 6;
    low = !low;
    const share = low ? 0.78 + random() * 0.1 : 0.12 + random() * 0.1;
    points.push([x, height * share]);
  }
  return points;
}
