// Folds (objects of type "group"): their frames and marks, which fold lies
// under a point, which objects they hide or cover, and adoption of members.

import type { CanvasObject, GroupObject } from "../model";
import { objectBounds, type Heights } from "./bounds";
import type { Rect } from "./points";

export function isFold(o: CanvasObject): o is GroupObject {
  return o.type === "group";
}

export function foldFrame(f: GroupObject, byId: Map<string, CanvasObject>, heights?: Heights): Rect {
  let minX = f.x,
    minY = f.y;
  let maxX = f.x + Math.max(160, f.width),
    maxY = f.y + Math.max(64, f.min_height ?? 0);
  for (const id of f.children ?? []) {
    const m = byId.get(id);
    if (!m || isFold(m)) continue;
    const b = objectBounds(m, heights);
    minX = Math.min(minX, b.x - 14);
    minY = Math.min(minY, b.y - 14);
    maxX = Math.max(maxX, b.x + b.w + 14);
    maxY = Math.max(maxY, b.y + b.h + 14);
  }
  return { x: minX, y: minY, w: maxX - minX, h: maxY - minY };
}

export function markBox(f: GroupObject): Rect {
  return { x: f.marker_x ?? f.x, y: f.marker_y ?? f.y, w: 28, h: 28 };
}

export function indexById(objects: readonly CanvasObject[]): Map<string, CanvasObject> {
  return new Map(objects.map((o) => [o.id, o]));
}

function contains(r: Rect, x: number, y: number): boolean {
  return x >= r.x && x <= r.x + r.w && y >= r.y && y <= r.y + r.h;
}

/** The open fold under a point: the highest z, a later one winning a tie. */
export function foldAt(objects: readonly CanvasObject[], x: number, y: number, heights?: Heights): GroupObject | null {
  const byId = indexById(objects);
  let best: GroupObject | null = null;
  for (const o of objects) {
    if (!isFold(o) || o.collapsed) continue;
    if (!contains(foldFrame(o, byId, heights), x, y)) continue;
    if (!best || o.z >= best.z) best = o;
  }
  return best;
}

/** Members of collapsed folds. */
export function hiddenIds(objects: readonly CanvasObject[]): Set<string> {
  const out = new Set<string>();
  for (const o of objects) if (isFold(o) && o.collapsed) for (const c of o.children ?? []) out.add(c);
  return out;
}

/** Objects whose centre lies in an open fold that does not own them. */
export function coveredIds(objects: readonly CanvasObject[], heights?: Heights): Set<string> {
  const byId = indexById(objects);
  const folds = objects.filter((o): o is GroupObject => isFold(o) && !o.collapsed);
  const out = new Set<string>();
  if (folds.length === 0) return out;
  const frames = folds.map((f) => ({ f, frame: foldFrame(f, byId, heights), kids: new Set(f.children ?? []) }));
  for (const o of objects) {
    if (isFold(o)) continue;
    const b = objectBounds(o, heights);
    const cx = b.x + b.w / 2,
      cy = b.y + b.h / 2;
    if (frames.some(({ frame, kids }) => !kids.has(o.id) && contains(frame, cx, cy))) out.add(o.id);
  }
  return out;
}

/** The fold that owns an object, if any. */
export function ownerOf(objects: readonly CanvasObject[], id: string): GroupObject | null {
  for (const o of objects) if (isFold(o) && (o.children ?? []).includes(id)) return o;
  return null;
}

/** Makes `ids` members of `foldId`, removing them from every other fold. */
export function adopt(objects: readonly CanvasObject[], foldId: string | null, ids: readonly string[]): CanvasObject[] {
  if (ids.length === 0) return [...objects];
  const set = new Set(ids);
  return objects.map((o) => {
    if (!isFold(o)) return o;
    const kids = (o.children ?? []).filter((c) => !set.has(c));
    if (o.id === foldId) kids.push(...ids.filter((id) => id !== foldId));
    if (kids.length === (o.children ?? []).length && o.id !== foldId) return o;
    return { ...o, children: kids };
  });
}

/** Removes from every fold the ids that no longer exist. */
export function pruneChildren(objects: readonly CanvasObject[]): CanvasObject[] {
  const ids = new Set(objects.map((o) => o.id));
  return objects.map((o) => {
    if (!isFold(o)) return o;
    const kids = (o.children ?? []).filter((c) => ids.has(c));
    return kids.length === (o.children ?? []).length ? o : { ...o, children: kids };
  });
}

/** Adds `newIds` beside `id` in every fold holding `id`. */
export function alsoIn(objects: readonly CanvasObject[], id: string, newIds: readonly string[]): CanvasObject[] {
  if (newIds.length === 0) return [...objects];
  return objects.map((o) =>
    isFold(o) && (o.children ?? []).includes(id) ? { ...o, children: [...o.children, ...newIds] } : o,
  );
}
