// Translating between screen rectangles and note areas through the note views
// that registered themselves (canvasViews.ts). Positions are cached until the
// next animation frame; a capture asks for fresh ones.

import { canvasViews, onCanvasViewsChange, tickCanvasViews, type CanvasView } from "../canvasViews";
import type { NoteArea, Rect } from "../cardLogic";

export interface AreaOnScreen {
  rect: Rect;
  clip: Rect;
  view: CanvasView;
  zoom: number;
}

function origin(view: CanvasView): { x: number; y: number; box: DOMRect } {
  const box = view.wrap.getBoundingClientRect();
  const style = getComputedStyle(view.wrap);
  return {
    x: box.left + (parseFloat(style.borderLeftWidth) || 0),
    y: box.top + (parseFloat(style.borderTopWidth) || 0),
    box,
  };
}

const contains = (box: { left: number; top: number; right: number; bottom: number }, x: number, y: number) =>
  x >= box.left && x <= box.right && y >= box.top && y <= box.bottom;

/** The visible rectangle of a view: its scrolling ancestor's when that is taller. */
export function clipOf(view: CanvasView): Rect {
  const box = view.wrap.getBoundingClientRect();
  let parent = view.wrap.parentElement;
  while (parent) {
    const style = getComputedStyle(parent);
    if (/(auto|scroll)/.test(style.overflowY) && parent.scrollHeight > parent.clientHeight) {
      const p = parent.getBoundingClientRect();
      if (p.height > box.height) return { x: p.left, y: p.top, w: p.width, h: p.height };
      break;
    }
    parent = parent.parentElement;
  }
  return { x: box.left, y: box.top, w: box.width, h: box.height };
}

export function viewAt(x: number, y: number): CanvasView | null {
  return canvasViews().find((v) => contains(v.wrap.getBoundingClientRect(), x, y)) ?? null;
}

/** The note area under a screen rectangle, from the view holding its centre. */
export function areaOfRect(rect: Rect): NoteArea | null {
  const view = viewAt(rect.x + rect.w / 2, rect.y + rect.h / 2);
  if (!view) return null;
  const { x, y } = origin(view);
  const cam = view.cam();
  return {
    key: view.key,
    x: (rect.x - x - cam.x) / cam.z,
    y: (rect.y - y - cam.y) / cam.z,
    w: rect.w / cam.z,
    h: rect.h / cam.z,
  };
}

let cache = new Map<string, AreaOnScreen | null>();
onCanvasViewsChange(() => (cache = new Map()));

/** Where an area stands on screen now, with its view's clip; none when no view shows its note. */
export function areaOnScreen(area: NoteArea, fresh = false): AreaOnScreen | null {
  const cacheKey = JSON.stringify(area);
  if (!fresh && cache.has(cacheKey)) return cache.get(cacheKey) ?? null;
  let found: AreaOnScreen | null = null;
  for (const view of canvasViews().filter((v) => v.key === area.key)) {
    const { x, y, box } = origin(view);
    const cam = view.cam();
    const rect = { x: x + cam.x + area.x * cam.z, y: y + cam.y + area.y * cam.z, w: area.w * cam.z, h: area.h * cam.z };
    const candidate = { rect, clip: clipOf(view), view, zoom: cam.z };
    if (contains(box, rect.x + rect.w / 2, rect.y + rect.h / 2)) {
      found = candidate;
      break;
    }
    found ??= candidate;
  }
  cache.set(cacheKey, found);
  return found;
}

export function currentSelection(): NoteArea | null {
  for (const view of canvasViews()) {
    const sel = view.selection();
    if (sel) return { key: view.key, ...sel };
  }
  return null;
}

export function viewOfArea(area: NoteArea): CanvasView | null {
  return canvasViews().find((v) => v.key === area.key) ?? null;
}

/** Listens to every scroll, resize and camera change, once per animation frame. */
export function onViewChange(listener: () => void): () => void {
  const stop = onCanvasViewsChange(listener);
  const tick = () => tickCanvasViews();
  window.addEventListener("scroll", tick, true);
  window.addEventListener("resize", tick);
  return () => {
    stop();
    window.removeEventListener("scroll", tick, true);
    window.removeEventListener("resize", tick);
  };
}

export function intersect(a: Rect, b: Rect): Rect | null {
  const x = Math.max(a.x, b.x);
  const y = Math.max(a.y, b.y);
  const r = Math.min(a.x + a.w, b.x + b.w);
  const bottom = Math.min(a.y + a.h, b.y + b.h);
  return r > x && bottom > y ? { x, y, w: r - x, h: bottom - y } : null;
}
