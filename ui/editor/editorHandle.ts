// The handle the editor gives the shell: the view's centre, client points in
// world units, replayed presses, revealing a client rectangle and focusing
// an object.

import type { MutableRefObject, RefObject } from "react";
import type { registerCanvasView } from "../ask/canvasViews";
import { frameCamera, sameCamera, toWorld, type Camera } from "./camera";
import { hiddenIds, isFold } from "./geometry/folds";
import { rectsIntersect, unionRects } from "./geometry/points";
import type { EditorHandle } from "./editorTypes";
import { objectBounds, type Heights } from "./geometry/bounds";
import type { Pt } from "./geometry/points";
import type { CanvasObject } from "./model";

interface Deps {
  wrapRef: RefObject<HTMLDivElement | null>;
  live: MutableRefObject<Camera>;
  sizeRef: MutableRefObject<{ w: number; h: number }>;
  objectsRef: MutableRefObject<CanvasObject[]>;
  heights: Heights;
  worldOf(cx: number, cy: number): Pt;
  applyLive(c: Camera, commitNow?: boolean): void;
  setSelection(ids: string[]): void;
}

export function editorHandle({
  wrapRef,
  live,
  sizeRef,
  objectsRef,
  heights,
  worldOf,
  applyLive,
  setSelection,
}: Deps): EditorHandle {
  return {
    center: () => {
      if (!wrapRef.current) return { x: 120, y: 120 };
      const [x, y] = toWorld(live.current, sizeRef.current.w / 2, sizeRef.current.h / 2);
      return { x, y };
    },
    point: (cx, cy) => {
      const [x, y] = worldOf(cx, cy);
      return { x, y };
    },
    press: (cx, cy) => {
      const init = {
        clientX: cx,
        clientY: cy,
        button: 0,
        buttons: 1,
        pointerId: 1,
        bubbles: true,
        pointerType: "mouse",
      };
      const target = document.elementFromPoint(cx, cy) ?? wrapRef.current;
      target?.dispatchEvent(new PointerEvent("pointerdown", init));
    },
    reveal: (r) => {
      const wrap = wrapRef.current;
      if (!wrap) return;
      const b = wrap.getBoundingClientRect();
      if (r.left >= b.left + 48 && r.right <= b.right - 48 && r.top >= b.top + 48 && r.bottom <= b.bottom - 48) return;
      const dx = b.left + b.width / 2 - (r.left + r.right) / 2,
        dy = b.top + b.height / 2 - (r.top + r.bottom) / 2;
      applyLive({ ...live.current, x: live.current.x + dx, y: live.current.y + dy }, true);
    },
    focus: (id) => {
      const o = objectsRef.current.find((x) => x.id === id);
      if (!o) return;
      setSelection([id]);
      const b = objectBounds(o, heights);
      const z = live.current.z;
      applyLive(
        {
          x: sizeRef.current.w / 2 - (b.x + b.w / 2) * z,
          y: sizeRef.current.h / 2 - (b.y + Math.min(b.h, 420) / 2) * z,
          z,
        },
        true,
      );
    },
  };
}

interface EntryDeps {
  key: string;
  wrap: HTMLElement;
  wrapRef: RefObject<HTMLDivElement | null>;
  live: MutableRefObject<Camera>;
  sizeRef: MutableRefObject<{ w: number; h: number }>;
  objectsRef: MutableRefObject<CanvasObject[]>;
  selRef: MutableRefObject<string[]>;
  heights: Heights;
  locked: boolean;
  applyLive(c: Camera, commitNow?: boolean): void;
}

/** The editor's entry in the registry of canvas views (captures and framing for other panes). */
export function canvasViewEntry({
  key,
  wrap,
  wrapRef,
  live,
  sizeRef,
  objectsRef,
  selRef,
  heights,
  locked,
  applyLive,
}: EntryDeps): Parameters<typeof registerCanvasView>[0] {
  return {
    key,
    wrap,
    cam: () => ({ ...live.current }),
    content: (r) => {
      const hidden = hiddenIds(objectsRef.current);
      return {
        objects: objectsRef.current.filter(
          (o) => !isFold(o) && !hidden.has(o.id) && rectsIntersect(objectBounds(o, heights), r),
        ),
      };
    },
    selection: () => {
      const u = unionRects(
        objectsRef.current.filter((o) => selRef.current.includes(o.id)).map((o) => objectBounds(o, heights)),
      );
      return u ? { x: u.x - 12, y: u.y - 12, w: u.w + 24, h: u.h + 24 } : null;
    },
    movable: () => !locked && !!wrapRef.current,
    frame: (r, zoom) => {
      if (locked) return null;
      const prev = { ...live.current };
      const next = frameCamera(r, zoom, prev, sizeRef.current.w, sizeRef.current.h);
      if (sameCamera(prev, next)) return () => {};
      applyLive(next, true);
      return () => applyLive(prev, true);
    },
  };
}
