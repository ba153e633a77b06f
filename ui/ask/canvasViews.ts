// The registry of canvas views that capture and analysis use to map screen
// rectangles to note areas. Editors register while mounted and tick on every
// live camera change; listeners hear of changes once per animation frame.

export interface CanvasViewRect {
  x: number;
  y: number;
  w: number;
  h: number;
}

export interface CanvasView {
  key: string;
  wrap: HTMLElement;
  cam(): { x: number; y: number; z: number };
  content(r: CanvasViewRect): { objects: unknown[] };
  selection(): CanvasViewRect | null;
  movable(): boolean;
  frame(r: CanvasViewRect, zoom: number): (() => void) | null;
}

const views = new Set<CanvasView>();
const listeners = new Set<() => void>();
let scheduled = false;

export function registerCanvasView(view: CanvasView): () => void {
  views.add(view);
  tickCanvasViews();
  return () => {
    views.delete(view);
    tickCanvasViews();
  };
}

export function canvasViews(): CanvasView[] {
  return [...views];
}

export function onCanvasViewsChange(fn: () => void): () => void {
  listeners.add(fn);
  return () => listeners.delete(fn);
}

/** Schedules one update of the listeners on the next animation frame. */
export function tickCanvasViews(): void {
  if (scheduled) return;
  scheduled = true;
  const run = () => {
    scheduled = false;
    for (const fn of [...listeners]) fn();
  };
  if (typeof requestAnimationFrame !== "undefined") requestAnimationFrame(run);
  else queueMicrotask(run);
}
