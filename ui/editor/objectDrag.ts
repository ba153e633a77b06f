// The drags the editor runs on objects after a press: moves, the resize
// gestures of each kind and an arrow's control points. Each is a record of
// its start; a step gives the object list at a displacement.

import { CTRL_POINTS, type CtrlPoint } from "./geometry/arrow";
import type { Pt } from "./geometry/points";
import type { Rect } from "./geometry/points";
import { fileChipSize, isAudio } from "./geometry/bounds";
import {
  drawScaleFactors,
  resizeAudio,
  resizeDrawing,
  resizeFold,
  resizeImage,
  resizeText,
  type Edge,
} from "./geometry/resize";
import {
  finiteOr,
  type ArrowItem,
  type CanvasObject,
  type DrawingObject,
  type FileObject,
  type GroupObject,
  type ImageObject,
  type PdfObject,
  type TextObject,
} from "./model";
import { resizedPageWidth } from "./pdf/pageOps";
import { moveObjects, type StartPos } from "./selection";

interface Base {
  pointerId: number;
  start: Pt;
  begun: boolean;
}

export type ObjectDrag = Base &
  (
    | { kind: "move"; ids: string[]; pos: Map<string, StartPos>; toggle?: string }
    | { kind: "resize-group"; obj: GroupObject; edge: Edge; frame: Rect }
    | { kind: "resize-img"; obj: ImageObject }
    | { kind: "resize-audio"; obj: FileObject }
    | { kind: "resize-pdf"; obj: PdfObject }
    | { kind: "resize-text"; obj: TextObject; edge: Edge; startH: number }
    | { kind: "ctrl-pt"; obj: DrawingObject; name: CtrlPoint }
    | { kind: "resize-draw"; box: Rect; drawings: DrawingObject[] }
  );

export const DRAG_LABELS: Record<ObjectDrag["kind"], string> = {
  move: "move",
  "resize-img": "resize",
  "resize-audio": "resize",
  "resize-pdf": "resize-pdf",
  "resize-text": "resize",
  "ctrl-pt": "curve",
  "resize-group": "resize-fold",
  "resize-draw": "resize-draw",
};

const EDGES: readonly string[] = ["e", "w", "s", "se"];

/** The resize or control-point drag a handle of `obj` starts; null for a plain move. */
export function handleDrag(
  obj: CanvasObject,
  handle: string | null,
  base: Base,
  measuredHeight?: number,
  frame?: Rect,
): ObjectDrag | null {
  if (!handle) return null;
  if (obj.type === "image" && handle === "se") return { ...base, kind: "resize-img", obj };
  if (obj.type === "file" && isAudio(obj) && !obj.collapsed && handle === "se") {
    // Resizing starts from the size drawn, which a chip without a stored size takes from its defaults.
    const size = fileChipSize(obj);
    return { ...base, kind: "resize-audio", obj: { ...obj, width: size.w, height: size.h } };
  }
  if (obj.type === "pdf" && handle === "pdf-resize") return { ...base, kind: "resize-pdf", obj };
  if (obj.type === "text" && EDGES.includes(handle)) {
    const startH = Math.max(measuredHeight && measuredHeight > 0 ? measuredHeight : 40, obj.min_height ?? 0);
    return { ...base, kind: "resize-text", obj, edge: handle as Edge, startH };
  }
  if (obj.type === "group" && !obj.collapsed && frame && EDGES.includes(handle))
    return { ...base, kind: "resize-group", obj, edge: handle as Edge, frame };
  if (obj.type === "drawing" && obj.item.kind === "arrow" && (CTRL_POINTS as readonly string[]).includes(handle))
    return { ...base, kind: "ctrl-pt", obj, name: handle as CtrlPoint };
  return null;
}

function replace(
  objects: readonly CanvasObject[],
  id: string,
  change: (o: CanvasObject) => CanvasObject,
): CanvasObject[] {
  return objects.map((o) => (o.id === id ? change(o) : o));
}

/** The list after moving the pointer to `world` (displacement dx, dy from the start). */
export function dragStep(
  d: ObjectDrag,
  objects: readonly CanvasObject[],
  world: Pt,
  alt: boolean,
  shift = false,
): CanvasObject[] {
  const dx = world[0] - d.start[0],
    dy = world[1] - d.start[1];
  switch (d.kind) {
    case "move":
      return moveObjects(objects, d.pos, dx, dy);
    case "resize-img":
      return replace(objects, d.obj.id, (o) => ({ ...o, ...resizeImage(d.obj, dx, dy, alt) }));
    case "resize-audio":
      return replace(objects, d.obj.id, (o) => ({ ...o, ...resizeAudio(d.obj, dx, dy, alt) }));
    case "resize-pdf":
      return replace(objects, d.obj.id, (o) => ({
        ...o,
        pageWidth: resizedPageWidth(d.obj.pageWidth, d.obj.aspects, dx, dy),
      }));
    case "resize-text":
      return replace(objects, d.obj.id, (o) => {
        const next = { ...o, ...resizeText(d.obj, d.startH, d.edge, dx, dy) } as TextObject;
        // Dragging a side fixes the width; only the foot keeps fitting.
        if (d.edge !== "s") delete next.fit_width;
        return next;
      });
    case "resize-group":
      return replace(
        objects,
        d.obj.id,
        (o) => ({ ...o, ...resizeFold(d.obj, d.frame, d.edge, dx, dy) }) as CanvasObject,
      );
    case "resize-draw": {
      const [fx, fy] = drawScaleFactors(d.box, world, shift);
      const start = new Map(d.drawings.map((o) => [o.id, o]));
      return objects.map((o) => (start.has(o.id) ? resizeDrawing(start.get(o.id)!, d.box.x, d.box.y, fx, fy) : o));
    }
    case "ctrl-pt":
      return replace(objects, d.obj.id, (o) => {
        const item = (o as DrawingObject).item as ArrowItem;
        const old = item[d.name];
        const pt: Pt = [finiteOr(world[0] - o.x, old[0]), finiteOr(world[1] - o.y, old[1])];
        return { ...o, item: { ...item, [d.name]: pt } } as DrawingObject;
      });
  }
}

/** The box the drawing scale handle works on: the union of the drawings, each side at least 8. */
export function scaleBox(drawings: readonly Rect[]): Rect | null {
  if (drawings.length === 0) return null;
  const x = Math.min(...drawings.map((r) => r.x)),
    y = Math.min(...drawings.map((r) => r.y));
  const w = Math.max(...drawings.map((r) => r.x + r.w)) - x,
    h = Math.max(...drawings.map((r) => r.y + r.h)) - y;
  return { x, y, w: Math.max(8, w), h: Math.max(8, h) };
}
