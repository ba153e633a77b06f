// The object clipboard (one per page, shared by every editor and kept across
// notes), its marker text on the system clipboard, and the paste of objects.

import { adopt, foldAt, isFold } from "../geometry/folds";
import { objectBounds, type Heights } from "../geometry/bounds";
import { unionRects, type Pt } from "../geometry/points";
import { highestZ, newId, prefixFor, type CanvasObject, type GroupObject, type MediaInfo } from "../model";

export const MARKER = "\u200btessarine-objects\u200b";

export function isMarker(text: string | null | undefined): boolean {
  if (!text) return false;
  if (text === MARKER) return true;
  const t = text
    .replace(/\u200b/g, "")
    .trim()
    .toLowerCase();
  return t === "tessarine-objects" || t === "tessarine-object";
}

export interface ObjectClipboard {
  objects: CanvasObject[];
  media: Record<string, MediaInfo>;
}

let pageClipboard: ObjectClipboard = { objects: [], media: {} };

export function clipboardContents(): ObjectClipboard {
  return pageClipboard;
}

export function setClipboard(c: ObjectClipboard): void {
  pageClipboard = c;
}

/** Copies the ids and the members of selected folds, in note order. */
export function copyObjects(
  objects: readonly CanvasObject[],
  ids: readonly string[],
  media: Record<string, MediaInfo> = {},
): ObjectClipboard {
  const want = new Set(ids);
  for (const o of objects) if (want.has(o.id) && isFold(o)) for (const c of o.children ?? []) want.add(c);
  const copied = objects.filter((o) => want.has(o.id)).map((o) => structuredClone(o));
  const m: Record<string, MediaInfo> = {};
  for (const o of copied) {
    const key = (o as { media?: unknown }).media;
    if ((o.type === "image" || o.type === "pdf" || o.type === "file") && typeof key === "string" && media[key])
      m[key] = { ...media[key] };
  }
  return { objects: copied, media: m };
}

export interface PastePlan {
  objects: CanvasObject[];
  selection: string[];
  added: CanvasObject[];
}

/**
 * Pastes the clipboard into the list. `press` is the last press point with
 * its paste count; the copies land 24 units on from the originals unless the
 * press lies outside them, then at the press.
 */
export function pasteObjects(
  objects: readonly CanvasObject[],
  clip: ObjectClipboard,
  press: { point: Pt; n: number } | null,
  heights?: Heights,
  makeId: (prefix: string) => string = newId,
): PastePlan {
  const idMap = new Map<string, string>();
  const joinMap = new Map<string, string>();
  for (const o of clip.objects) idMap.set(o.id, makeId(prefixFor(o.type)));
  let z = highestZ(objects);
  const nonFold = clip.objects.filter((o) => !isFold(o));
  const box = unionRects((nonFold.length ? nonFold : clip.objects).map((o) => objectBounds(o, heights)));
  let dx = 24,
    dy = 24;
  let target: string | null | undefined = undefined;
  if (press && box) {
    const [px, py] = press.point;
    const inside = px >= box.x && px <= box.x + box.w && py >= box.y && py <= box.y + box.h;
    if (!inside) {
      dx = px + 24 * press.n - box.x;
      dy = py + 24 * press.n - box.y;
      target = foldAt(objects, px, py, heights)?.id ?? null;
    }
  }
  const added = clip.objects.map((src) => {
    const o = structuredClone(src) as CanvasObject;
    o.id = idMap.get(src.id)!;
    o.z = ++z;
    o.x = src.x + dx;
    o.y = src.y + dy;
    if (o.type === "image" && o.join) {
      if (!joinMap.has(o.join)) joinMap.set(o.join, makeId("j"));
      o.join = joinMap.get(o.join);
    }
    if (isFold(o)) {
      const f = o as GroupObject;
      f.children = (f.children ?? []).map((c) => idMap.get(c)).filter((c): c is string => !!c);
      if (src.marker_x !== undefined || src.marker_y !== undefined) {
        f.marker_x = src.marker_x !== undefined ? (src.marker_x as number) + dx : f.x;
        f.marker_y = src.marker_y !== undefined ? (src.marker_y as number) + dy : f.y;
      }
    }
    return o;
  });
  const inPastedFold = new Set(added.filter(isFold).flatMap((f) => (f as GroupObject).children));
  let out: CanvasObject[] = [...objects];
  const loose = added.filter((o) => !isFold(o) && !inPastedFold.has(o.id));
  if (target !== undefined) {
    out = adopt(
      out,
      target,
      loose.map((o) => o.id),
    );
  } else {
    for (const o of loose) {
      const b = objectBounds(o, heights);
      const f = foldAt(objects, b.x + b.w / 2, b.y + b.h / 2, heights);
      if (f) out = adopt(out, f.id, [o.id]);
    }
  }
  out.push(...added);
  return { objects: out, selection: added.filter((o) => !inPastedFold.has(o.id)).map((o) => o.id), added };
}
