// The page operations of PDF objects as list arithmetic: choosing pages,
// dropping pages out into a new object, separating every page, joining
// objects of one file, resizing, masks and the insertion index of a page
// drag. The element and the editor only decide when; these decide what.

import { alsoIn, isFold } from "../geometry/folds";
import { aspectAt, pageBoxes, pdfBoxes, pdfSize, type PageBox } from "../geometry/pdfLayout";
import { rectsIntersect, type Rect } from "../geometry/points";
import { highestZ, newId, type CanvasObject, type JsonObject, type PdfObject } from "../model";

export const NUMBERING_KEY = "tessarine.pdf.numbering";

export interface PdfMask {
  page: number;
  x: number;
  y: number;
  w: number;
  h: number;
  color: string;
}

/** The numbering of new PDF objects; anything but "default" is "custom". */
export function defaultNumbering(
  storage: Pick<Storage, "getItem"> | null = globalThis.localStorage ?? null,
): "default" | "custom" {
  try {
    return storage?.getItem(NUMBERING_KEY) === "default" ? "default" : "custom";
  } catch {
    return "custom";
  }
}

export function storeNumbering(
  mode: "default" | "custom",
  storage: Pick<Storage, "setItem"> | null = globalThis.localStorage ?? null,
): void {
  try {
    storage?.setItem(NUMBERING_KEY, mode);
  } catch {
    // A refused write keeps the old default; nothing else depends on it.
  }
}

/** Custom numbering: the mode when set, else the older hideNumbers with masks. */
export function customNumbering(o: Pick<PdfObject, "numbering" | "hideNumbers" | "masks">): boolean {
  if (o.numbering === "custom" || o.numbering === "default") return o.numbering === "custom";
  return o.hideNumbers === true && (o.masks?.length ?? 0) > 0;
}

export function masksOf(o: Pick<PdfObject, "masks">): PdfMask[] {
  return (o.masks ?? []) as unknown as PdfMask[];
}

function masksFor(o: PdfObject, pages: readonly number[]): JsonObject[] | undefined {
  const set = new Set(pages);
  const kept = (o.masks ?? []).filter((m) => set.has((m as unknown as PdfMask).page));
  return kept.length ? kept : undefined;
}

function withMasks(o: PdfObject, masks: JsonObject[] | undefined): PdfObject {
  const out = { ...o, masks };
  if (!masks) delete out.masks;
  return out;
}

// ---- choosing pages -----------------------------------------------------------

export type Chosen = ReadonlyMap<string, readonly number[]>;

/** The chosen pages after a press: replaced, or each page toggled. */
export function choosePages(
  chosen: Chosen,
  id: string,
  pages: readonly number[],
  toggle: boolean,
  keep: boolean,
): Map<string, number[]> {
  const out = new Map<string, number[]>();
  if (toggle || keep) for (const [k, v] of chosen) out.set(k, [...v]);
  if (!toggle) {
    out.set(id, [...pages]);
    return out;
  }
  const cur = new Set(out.get(id) ?? []);
  for (const p of pages)
    if (cur.has(p)) cur.delete(p);
    else cur.add(p);
  if (cur.size) out.set(id, [...cur]);
  else out.delete(id);
  return out;
}

// ---- layout, resize, masks ---------------------------------------------------------

/** The page width while dragging the resize handle by (dx, dy) canvas units. */
export function resizedPageWidth(
  startWidth: number,
  aspects: readonly number[] | undefined,
  dx: number,
  dy: number,
): number {
  const a = typeof aspects?.[0] === "number" && aspects[0] > 0 ? aspects[0] : 1.3;
  const w = Math.max(80, startWidth + Math.max(dx, dy / Math.max(0.2, a)));
  return Number.isFinite(w) ? w : startWidth;
}

/** The object with its masks set and, when given, its numbering mode. */
export function setMasks(o: PdfObject, masks: readonly PdfMask[] | null, mode?: "default" | "custom"): PdfObject {
  const out = withMasks(
    o,
    masks && masks.length ? (masks.map((m) => ({ ...m })) as unknown as JsonObject[]) : undefined,
  );
  if (mode) {
    out.numbering = mode;
    delete out.hideNumbers;
  }
  return out;
}

/**
 * Where a dragged page goes among the other pages' boxes (pointer in object
 * units): before the first box the pointer lies before, else at the end.
 */
export function insertionIndex(layout: string, boxes: readonly PageBox[], x: number, y: number): number {
  for (let i = 0; i < boxes.length; i++) {
    const b = boxes[i];
    const cx = b.x + b.w / 2,
      cy = b.y + b.h / 2;
    if (layout === "row") {
      if (x < cx) return i;
    } else if (layout === "stack") {
      if (y < cy) return i;
    } else {
      const band = Math.max(8, 0.35 * b.h);
      if (y < cy - band) return i;
      if (y > cy + band) continue;
      if (x < cx) return i;
    }
  }
  return boxes.length;
}

/** The display order with the page at `from` moved to `to` among the others. */
export function reorderPages(
  o: Pick<PdfObject, "pages" | "aspects">,
  from: number,
  to: number,
): { pages: number[]; aspects: number[] } {
  const pages = o.pages.map((p, i) => ({ p, a: aspectAt(o.aspects, i) }));
  const [moved] = pages.splice(from, 1);
  pages.splice(Math.max(0, Math.min(to, pages.length)), 0, moved);
  return { pages: pages.map((e) => e.p), aspects: pages.map((e) => e.a) };
}

/** The boxes of every page but `skip`, in the object's layout. */
export function boxesWithout(o: PdfObject, skip: number): PageBox[] {
  const pages = o.pages.filter((_, i) => i !== skip);
  const aspects = o.pages.map((_, i) => aspectAt(o.aspects, i)).filter((_, i) => i !== skip);
  return pageBoxes(pages, aspects, o.layout, o.pageWidth, o.gap ?? 14);
}

// ---- dropping pages out ------------------------------------------------------------------

/** Per file, the box of the last object made by dropping pages out. */
export type LastDrops = Map<string, Rect>;

export interface DropResult {
  objects: CanvasObject[];
  id: string;
}

/**
 * Drops `drop` (page numbers) out of object `id` into a new object. Nothing
 * when none or all pages would go. `last` is read and updated.
 */
export function dropPages(
  objects: readonly CanvasObject[],
  id: string,
  drop: readonly number[],
  last: LastDrops,
  newObjectId = newId("p"),
  boundsOf?: (o: CanvasObject) => Rect,
): DropResult | null {
  const o = objects.find((q): q is PdfObject => q.id === id && q.type === "pdf");
  if (!o) return null;
  const set = new Set(drop);
  const keepIdx = o.pages.flatMap((p, i) => (set.has(p) ? [] : [i]));
  const dropIdx = o.pages.flatMap((p, i) => (set.has(p) ? [i] : []));
  if (dropIdx.length === 0 || keepIdx.length === 0) return null;
  const part = (idx: number[]) => ({
    pages: idx.map((i) => o.pages[i]),
    aspects: idx.map((i) => aspectAt(o.aspects, i)),
  });
  const kept = part(keepIdx),
    gone = part(dropIdx);
  const rest = withMasks(
    { ...o, ...kept, layout: kept.pages.length > 1 ? o.layout : "stack" },
    masksFor(o, kept.pages),
  );
  let made = withMasks(
    { ...o, id: newObjectId, z: highestZ(objects) + 1, ...gone, layout: gone.pages.length > 1 ? o.layout : "stack" },
    masksFor(o, gone.pages),
  );
  delete made.locked;
  const prev = last.get(o.media);
  let x: number, y: number;
  if (!prev) [x, y] = [o.x + pdfSize(rest).w + 28, o.y];
  else {
    const s = pdfSize(made);
    x = prev.x + 24;
    y = prev.y + prev.h + (o.gap ?? 14);
    const others = objects
      .filter((q) => !isFold(q) && q.id !== o.id)
      .map((q) =>
        q.type === "pdf" ? { x: q.x, y: q.y, ...pdfSize(q) } : boundsOf ? boundsOf(q) : { x: q.x, y: q.y, w: 1, h: 1 },
      );
    others.push({ x: rest.x, y: rest.y, ...pdfSize(rest) });
    for (let n = 0; n < 50 && others.some((b) => rectsIntersect(b, { x, y, w: s.w, h: s.h })); n++) y += 40;
  }
  made = { ...made, x, y };
  last.set(o.media, { x, y, ...pdfSize(made) });
  const list = objects.map((q) => (q.id === id ? rest : q));
  list.push(made);
  return { objects: alsoIn(list, id, [made.id]), id: made.id };
}

/** Every page becomes an object of its own where it stood. */
export function separatePages(
  objects: readonly CanvasObject[],
  id: string,
  ids?: readonly string[],
): { objects: CanvasObject[]; ids: string[] } | null {
  const o = objects.find((q): q is PdfObject => q.id === id && q.type === "pdf");
  if (!o || o.pages.length < 2) return null;
  const boxes = pdfBoxes(o);
  let z = highestZ(objects);
  const made = o.pages.map((p, i): PdfObject =>
    withMasks(
      {
        ...o,
        id: ids?.[i] ?? newId("p"),
        x: o.x + boxes[i].x,
        y: o.y + boxes[i].y,
        z: ++z,
        pages: [p],
        aspects: [aspectAt(o.aspects, i)],
        layout: "stack",
      },
      masksFor(o, [p]),
    ),
  );
  const newIds = made.map((m) => m.id);
  const at = objects.findIndex((q) => q.id === id);
  const list = [...objects.slice(0, at), ...made, ...objects.slice(at + 1)];
  return {
    objects: list.map((q) =>
      isFold(q) && (q.children ?? []).includes(id)
        ? { ...q, children: q.children.flatMap((c) => (c === id ? newIds : [c])) }
        : q,
    ),
    ids: newIds,
  };
}

// ---- joining ------------------------------------------------------------------------------

/** The objects to join in their order: by y, then x, then first page. */
export function joinOrder(objects: readonly CanvasObject[], ids: readonly string[]): PdfObject[] {
  return objects
    .filter((o): o is PdfObject => o.type === "pdf" && ids.includes(o.id))
    .sort((a, b) => a.y - b.y || a.x - b.x || (a.pages[0] ?? 0) - (b.pages[0] ?? 0));
}

/** What the joined object shows: one file's pages, with masks on those pages. */
export interface JoinedPages {
  media: string;
  pages: number[];
  aspects: number[];
  masks: PdfMask[];
}

/** The pages of objects that all show one file, concatenated. */
export function sameFilePages(members: readonly PdfObject[]): JoinedPages | null {
  if (members.length < 2 || new Set(members.map((m) => m.media)).size !== 1) return null;
  return {
    media: members[0].media,
    pages: members.flatMap((m) => m.pages),
    aspects: members.flatMap((m) => m.pages.map((_, i) => aspectAt(m.aspects, i))),
    masks: members.flatMap((m) => masksOf(m)),
  };
}

/** The list with the members replaced by one object showing `joined`. */
export function applyJoin(
  objects: readonly CanvasObject[],
  members: readonly PdfObject[],
  joined: JoinedPages,
  id = newId("p"),
): { objects: CanvasObject[]; id: string } {
  const first = members[0];
  const made: PdfObject = {
    id,
    type: "pdf",
    x: first.x,
    y: first.y,
    z: first.z,
    media: joined.media,
    pages: joined.pages,
    aspects: joined.aspects,
    layout: "stack",
    pageWidth: first.pageWidth,
    gap: first.gap ?? 14,
  };
  if (first.locked) made.locked = true;
  if (members.some((m) => customNumbering(m))) made.numbering = "custom";
  if (joined.masks.length) made.masks = joined.masks.map((m) => ({ ...m })) as unknown as JsonObject[];
  const gone = new Set(members.map((m) => m.id));
  const at = objects.findIndex((o) => o.id === first.id);
  const list: CanvasObject[] = [];
  objects.forEach((o, i) => {
    if (i === at) list.push(made);
    if (gone.has(o.id)) return;
    if (isFold(o) && (o.children ?? []).some((c) => gone.has(c))) {
      let placed = false;
      const kids = o.children.flatMap((c) => {
        if (!gone.has(c)) return [c];
        if (placed) return [];
        placed = true;
        return [id];
      });
      list.push({ ...o, children: kids });
      return;
    }
    list.push(o);
  });
  return { objects: list, id };
}
