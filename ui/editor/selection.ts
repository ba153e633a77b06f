// Which objects a marquee, a lasso, a click or select-all takes, and the
// positions a move or a nudge gives. Pure: the editor supplies the objects,
// the measured heights and the current selection.

import type { CanvasObject, GroupObject, ImageObject } from "./model";
import { objectBounds, type Heights } from "./geometry/bounds";
import { coveredIds, foldAt, foldFrame, hiddenIds, indexById, isFold, markBox } from "./geometry/folds";
import { pointHit, rectHit } from "./geometry/hitTest";
import { lassoMembers } from "./geometry/lasso";
import type { Pt, Rect } from "./geometry/points";

function strictlyMeets(r: Rect, box: { minX: number; minY: number; maxX: number; maxY: number }): boolean {
  return r.x < box.maxX && r.x + r.w > box.minX && r.y < box.maxY && r.y + r.h > box.minY;
}

function inkMeets(
  o: CanvasObject,
  box: { minX: number; minY: number; maxX: number; maxY: number },
  heights?: Heights,
): boolean {
  return o.type === "drawing"
    ? rectHit(o, box.minX, box.minY, box.maxX, box.maxY)
    : strictlyMeets(objectBounds(o, heights), box);
}

/** Objects a marquee from `a` to `b` hits (before adding the base selection). */
export function marqueeHits(
  objects: readonly CanvasObject[],
  a: Pt,
  b: Pt,
  shift: boolean,
  heights?: Heights,
): string[] {
  const box = {
    minX: Math.min(a[0], b[0]),
    minY: Math.min(a[1], b[1]),
    maxX: Math.max(a[0], b[0]),
    maxY: Math.max(a[1], b[1]),
  };
  const hidden = hiddenIds(objects);
  const covered = coveredIds(objects, heights);
  const byId = indexById(objects);
  const startFold = foldAt(objects, a[0], a[1], heights)?.id ?? null;
  const skip = (o: CanvasObject) => hidden.has(o.id) || covered.has(o.id) || (o.locked && !shift);
  const out: string[] = [];
  const claimed = new Set<string>();
  for (const o of objects) {
    if (!isFold(o) || skip(o)) continue;
    if (o.collapsed) {
      if (strictlyMeets(markBox(o), box)) out.push(o.id);
      continue;
    }
    if (o.id === startFold) continue;
    const kids = (o.children ?? []).map((id) => byId.get(id)).filter((k): k is CanvasObject => !!k && !isFold(k));
    if (strictlyMeets(foldFrame(o, byId, heights), box) && !kids.some((k) => inkMeets(k, box, heights))) {
      out.push(o.id);
      kids.forEach((k) => claimed.add(k.id));
    }
  }
  for (const o of objects) {
    if (isFold(o) || skip(o) || claimed.has(o.id)) continue;
    if (inkMeets(o, box, heights)) out.push(o.id);
  }
  return out;
}

/** The topmost object under a point. */
export function hitAt(objects: readonly CanvasObject[], p: Pt, heights?: Heights): CanvasObject | null {
  const hidden = hiddenIds(objects);
  const covered = coveredIds(objects, heights);
  const byId = indexById(objects);
  let best: CanvasObject | null = null;
  const inside = (r: Rect) => p[0] >= r.x && p[0] <= r.x + r.w && p[1] >= r.y && p[1] <= r.y + r.h;
  for (const o of objects) {
    if (hidden.has(o.id) || covered.has(o.id)) continue;
    let hit: boolean;
    if (isFold(o)) hit = inside(o.collapsed ? markBox(o) : foldFrame(o, byId, heights));
    else if (o.type === "drawing") hit = pointHit(o, p[0], p[1]);
    else hit = inside(objectBounds(o, heights));
    if (hit && (!best || o.z >= best.z)) best = o;
  }
  return best;
}

/** Lasso members: hidden and covered objects left out, locked ones taken. */
export function lassoSelection(objects: readonly CanvasObject[], polygon: readonly Pt[], heights?: Heights): string[] {
  const hidden = hiddenIds(objects);
  const covered = coveredIds(objects, heights);
  const candidates = objects.filter((o) => !hidden.has(o.id) && !covered.has(o.id) && (!isFold(o) || o.collapsed));
  return lassoMembers(candidates, polygon, (o) => (isFold(o) ? markBox(o) : objectBounds(o, heights)));
}

/** The selection after a lasso. */
export function applyLasso(selected: readonly string[], hits: readonly string[], additive: boolean): string[] {
  if (additive) {
    if (hits.length > 0 && hits.every((h) => selected.includes(h))) return selected.filter((s) => !hits.includes(s));
    return [...selected, ...hits.filter((h) => !selected.includes(h))];
  }
  return hits.length > 0 ? [...hits] : [...selected];
}

export function joinedWith(objects: readonly CanvasObject[], ids: readonly string[]): string[] {
  const joins = new Set(
    objects.filter((o): o is ImageObject => o.type === "image" && ids.includes(o.id) && !!o.join).map((o) => o.join),
  );
  const out = [...ids];
  for (const o of objects) if (o.type === "image" && o.join && joins.has(o.join) && !out.includes(o.id)) out.push(o.id);
  return out;
}

/** The selection a move press leaves, or null when Ctrl removed the object. */
export function pressSelection(
  objects: readonly CanvasObject[],
  selected: readonly string[],
  id: string,
  additive: boolean,
): { selection: string[]; move: boolean } {
  if (additive && selected.includes(id)) {
    const drop = new Set(joinedWith(objects, [id]));
    return { selection: selected.filter((s) => !drop.has(s)), move: false };
  }
  const base = additive ? [...selected, id] : selected.includes(id) ? [...selected] : [id];
  return { selection: joinedWith(objects, base), move: true };
}

/** Ids that move with a selection: fold members join, locked ones stay unless Shift. */
export function movedIds(objects: readonly CanvasObject[], selected: readonly string[], shift: boolean): string[] {
  const byId = indexById(objects);
  const out = new Set<string>();
  const take = (id: string) => {
    const o = byId.get(id);
    if (o && (!o.locked || shift)) out.add(id);
  };
  for (const id of selected) {
    take(id);
    const o = byId.get(id);
    if (o && isFold(o)) for (const c of o.children ?? []) take(c);
  }
  return [...out];
}

export interface StartPos {
  x: number;
  y: number;
  mx?: number;
  my?: number;
}

export function startPositions(objects: readonly CanvasObject[], ids: readonly string[]): Map<string, StartPos> {
  const set = new Set(ids);
  const out = new Map<string, StartPos>();
  for (const o of objects) {
    if (!set.has(o.id)) continue;
    const pos: StartPos = { x: o.x, y: o.y };
    if (isFold(o) && (o.marker_x !== undefined || o.marker_y !== undefined)) {
      pos.mx = o.marker_x ?? o.x;
      pos.my = o.marker_y ?? o.y;
    }
    out.set(o.id, pos);
  }
  return out;
}

/** Objects at their starting positions plus a displacement. */
export function moveObjects(
  objects: readonly CanvasObject[],
  start: Map<string, StartPos>,
  dx: number,
  dy: number,
): CanvasObject[] {
  if (!Number.isFinite(dx) || !Number.isFinite(dy)) return [...objects];
  return objects.map((o) => {
    const s = start.get(o.id);
    if (!s) return o;
    const moved = { ...o, x: s.x + dx, y: s.y + dy } as CanvasObject;
    if (s.mx !== undefined && isFold(moved)) {
      (moved as GroupObject).marker_x = s.mx + dx;
      (moved as GroupObject).marker_y = (s.my ?? s.y) + dy;
    }
    return moved;
  });
}

/** Union box of a selection as the group-move bar sees it. */
export function selectionBox(objects: readonly CanvasObject[], ids: readonly string[], heights?: Heights): Rect | null {
  const byId = indexById(objects);
  const rects: Rect[] = [];
  for (const id of ids) {
    const o = byId.get(id);
    if (!o) continue;
    rects.push(isFold(o) ? (o.collapsed ? markBox(o) : foldFrame(o, byId, heights)) : objectBounds(o, heights));
  }
  if (rects.length === 0) return null;
  const minX = Math.min(...rects.map((r) => r.x)),
    minY = Math.min(...rects.map((r) => r.y));
  const maxX = Math.max(...rects.map((r) => r.x + r.w)),
    maxY = Math.max(...rects.map((r) => r.y + r.h));
  return { x: minX, y: minY, w: maxX - minX, h: maxY - minY };
}

/** The topmost locked object under a point by its bounds, in drawing order (PDFs beneath); its id or null. */
export function lockedAt(objects: readonly CanvasObject[], p: Pt, heights?: Heights): string | null {
  const hidden = hiddenIds(objects);
  const order = [...objects].sort((a, b) => (a.type === "pdf" ? 0 : 1) - (b.type === "pdf" ? 0 : 1) || a.z - b.z);
  let found: string | null = null;
  for (const o of order) {
    if (!o.locked || hidden.has(o.id)) continue;
    const r = isFold(o) && o.collapsed ? markBox(o) : objectBounds(o, heights);
    if (p[0] >= r.x && p[0] <= r.x + r.w && p[1] >= r.y && p[1] <= r.y + r.h) found = o.id;
  }
  return found;
}

/** The group-move bar over a selection's union box: max(48, min(160, W / 3)) wide, 18 above it. */
export function groupBar(union: Rect): Rect {
  const W = Math.max(36, union.w);
  const w = Math.max(48, Math.min(160, W / 3));
  return { x: union.x + union.w / 2 - w / 2, y: union.y - 18, w, h: 12 };
}
