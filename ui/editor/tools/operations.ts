// Changes the editor makes to the object list: new text windows and
// drawings, deleting, stacking, locking, folds and image columns. Each is a
// pure function of the list; the editor takes the checkpoint and hands the
// result to the shell.

import { adopt, isFold, pruneChildren, foldFrame, indexById, type Heights } from "../geometry";
import type { DrawingDraft } from "../geometry/finish";
import type { Pt } from "../geometry/points";
import {
  finiteOr,
  highestZ,
  newId,
  type CanvasObject,
  type DrawingObject,
  type GroupObject,
  type ImageObject,
  type TextObject,
} from "../model";

export interface TextDefaults {
  font: string;
  size: number;
  color?: string;
}

export function newTextWindow(at: Pt, z: number, d: TextDefaults, text = "", id = newId("t")): TextObject {
  const run: Record<string, unknown> = { text, font: d.font, size: d.size };
  if (d.color) run.color = d.color;
  return {
    id,
    type: "text",
    x: at[0],
    y: at[1] - 14,
    z,
    width: 120,
    fit_width: true,
    blocks: [{ kind: "p", indent: 0, bullet: null, align: "left", runs: [run as { text: string }] }],
  };
}

export function addObject(objects: readonly CanvasObject[], obj: CanvasObject, fold: string | null): CanvasObject[] {
  const out = [...objects, obj];
  return fold ? adopt(out, fold, [obj.id]) : out;
}

export function drawingFrom(draft: DrawingDraft, objects: readonly CanvasObject[], id = newId("d")): DrawingObject {
  return { id, type: "drawing", x: draft.x, y: draft.y, z: highestZ(objects) + 1, item: draft.item };
}

/** Deletes ids and members of deleted folds; locked ids stay unless forced. */
export function deleteObjects(
  objects: readonly CanvasObject[],
  ids: readonly string[],
  force: boolean,
): CanvasObject[] | null {
  const byId = indexById(objects);
  const gone = new Set(ids.filter((id) => force || !byId.get(id)?.locked));
  if (gone.size === 0) return null;
  for (const id of [...gone]) {
    const o = byId.get(id);
    if (o && isFold(o)) for (const c of o.children ?? []) gone.add(c);
  }
  return pruneChildren(objects.filter((o) => !gone.has(o.id)));
}

/** Moves ids (and fold members) to the front or back; the set of z values stays. */
export function restack(objects: readonly CanvasObject[], ids: readonly string[], front: boolean): CanvasObject[] {
  const byId = indexById(objects);
  const moving = new Set(ids);
  for (const id of ids) {
    const o = byId.get(id);
    if (o && isFold(o)) for (const c of o.children ?? []) moving.add(c);
  }
  const inSet = objects.filter((o) => moving.has(o.id));
  const rest = objects.filter((o) => !moving.has(o.id));
  const order = front ? [...rest, ...inSet] : [...inSet, ...rest];
  const zs = objects.map((o) => o.z).sort((a, b) => a - b);
  return order.map((o, i) => ({ ...o, z: zs[i] }));
}

export function setLocked(
  objects: readonly CanvasObject[],
  ids: readonly string[] | "all",
  on: boolean,
): CanvasObject[] {
  return objects.map((o) => {
    if (ids === "all" ? !o.locked : !ids.includes(o.id)) return o;
    const copy = { ...o, locked: on };
    return copy;
  });
}

/** Toggles a fold; a folded fold takes its members' place in the selection. */
export function toggleFold(objects: readonly CanvasObject[], id: string, heights?: Heights): CanvasObject[] {
  const byId = indexById(objects);
  return objects.map((o) => {
    if (o.id !== id || !isFold(o)) return o;
    if (o.collapsed) return { ...o, collapsed: false };
    const frame = foldFrame(o, byId, heights);
    return { ...o, collapsed: true, marker_x: frame.x - 6, marker_y: frame.y - 22 };
  });
}

export function newFold(center: Pt, objects: readonly CanvasObject[], id = newId("g")): GroupObject {
  return {
    id,
    type: "group",
    x: Math.round(center[0] - 170),
    y: Math.round(center[1] - 36),
    z: highestZ(objects) + 1,
    width: 340,
    min_height: 96,
    collapsed: false,
    children: [],
  };
}

/** Lays out the images of one join as a column at width `width`. */
export function layoutJoin(objects: readonly CanvasObject[], join: string, width?: number): CanvasObject[] {
  const imgs = objects
    .filter((o): o is ImageObject => o.type === "image" && o.join === join)
    .sort((a, b) => a.y - b.y || a.x - b.x);
  if (imgs.length === 0) return [...objects];
  const first = imgs[0];
  const W = Math.max(24, finiteOr(width ?? first.width, first.width) || 24);
  const placed = new Map<string, Partial<ImageObject>>();
  let y = first.y;
  for (const img of imgs) {
    const h = finiteOr(img.height * (W / (img.width || 1)), img.height);
    placed.set(img.id, { x: first.x, y, width: W, height: h });
    y += h + 14;
  }
  return objects.map((o) => (placed.has(o.id) ? ({ ...o, ...placed.get(o.id) } as CanvasObject) : o));
}

export function joinImages(
  objects: readonly CanvasObject[],
  ids: readonly string[],
  joinId = newId("j"),
): { objects: CanvasObject[]; ids: string[] } | null {
  const imgs = objects.filter((o): o is ImageObject => o.type === "image" && ids.includes(o.id));
  const joins = new Set(imgs.map((i) => i.join).filter(Boolean));
  const all = objects.filter(
    (o): o is ImageObject => o.type === "image" && (ids.includes(o.id) || (!!o.join && joins.has(o.join))),
  );
  if (all.length < 2) return null;
  const set = new Set(all.map((o) => o.id));
  const joined = objects.map((o) => (set.has(o.id) ? ({ ...o, join: joinId } as CanvasObject) : o));
  return { objects: layoutJoin(joined, joinId), ids: [...set] };
}

export function separateImages(objects: readonly CanvasObject[], ids: readonly string[]): CanvasObject[] {
  const joins = new Set(
    objects.filter((o): o is ImageObject => o.type === "image" && ids.includes(o.id) && !!o.join).map((o) => o.join),
  );
  return objects.map((o) => {
    if (o.type !== "image" || !o.join || !joins.has(o.join)) return o;
    const { join: _j, ...rest } = o;
    void _j;
    return rest as CanvasObject;
  });
}
