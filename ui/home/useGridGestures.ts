// Pointer gestures of the grid for mouse, pen and touch: dragging a tile or a
// group, with the drop target followed as the pointer moves. A press that
// never becomes a drag is left to the element's own click handler; after a
// drag or a touch hold the click that follows is swallowed.

import { useCallback, useEffect, useRef, useState, type PointerEvent as ReactPointerEvent } from "react";
import { groupBefore, tileTargetAt, zoneAt } from "./gridHit";
import { clearLift, glideBack, lift } from "./gridMotion";
import {
  DRAG_DISTANCE_MOUSE,
  DRAG_DISTANCE_OTHER,
  sameTarget,
  TOUCH_HOLD_MOVE,
  TOUCH_HOLD_MS,
  type DropTarget,
  type Zone,
} from "./homeLayout";

export interface GroupTarget {
  key: string;
  zone: Zone;
  before: string | null;
}

export interface GestureCallbacks {
  /** The grid's root, for finding zones and clusters. */
  root: () => HTMLElement | null;
  zoneKeys: (zone: Zone) => readonly string[];
  /** Whether the tile with this path sits directly on Home (not in a group). */
  isLoose: (path: string) => boolean;
  recordPositions: () => void;
  onMoveTile: (path: string, target: DropTarget) => Promise<boolean>;
  onMoveGroup: (key: string, zone: Zone, before: string | null) => Promise<boolean>;
  /** A touch held on a tile without moving. */
  onTouchHold: (path: string) => void;
}

interface Gesture {
  kind: "tile" | "group";
  id: string;
  element: HTMLElement;
  pointerId: number;
  touch: boolean;
  mouse: boolean;
  startX: number;
  startY: number;
  held: boolean;
  dragging: boolean;
  holdTimer?: ReturnType<typeof setTimeout>;
}

/** A lifted element stays up at most this long while the tiles are fetched again. */
export const LIFT_LIMIT_MS = 1500;

function startsOnControl(event: ReactPointerEvent, host: HTMLElement): boolean {
  const control = (event.target as Element).closest("button, input, textarea, select, a");
  return control !== null && control !== host && host.contains(control);
}

export function useGridGestures(callbacks: GestureCallbacks) {
  const calls = useRef(callbacks);
  calls.current = callbacks;
  const gesture = useRef<Gesture | null>(null);
  const swallowClick = useRef(false);
  const lifted = useRef<{ element: HTMLElement; timer: ReturnType<typeof setTimeout> } | null>(null);
  const [tileTarget, setTileTarget] = useState<DropTarget | null>(null);
  const [groupTarget, setGroupTarget] = useState<GroupTarget | null>(null);
  const [dragging, setDragging] = useState<{ kind: "tile" | "group"; id: string } | null>(null);
  const tileTargetRef = useRef<DropTarget | null>(null);
  const groupTargetRef = useRef<GroupTarget | null>(null);
  const detach = useRef<() => void>(() => undefined);

  const updateTileTarget = useCallback((next: DropTarget | null) => {
    if (sameTarget(tileTargetRef.current, next)) return;
    tileTargetRef.current = next;
    setTileTarget(next);
  }, []);

  const updateGroupTarget = useCallback((next: GroupTarget | null) => {
    const old = groupTargetRef.current;
    if (old === next || (old && next && old.key === next.key && old.zone === next.zone && old.before === next.before))
      return;
    groupTargetRef.current = next;
    setGroupTarget(next);
  }, []);

  /** Lets go of the element kept lifted for the drop, once the new tiles are in. */
  const releaseLifted = useCallback(() => {
    const held = lifted.current;
    if (!held) return;
    clearTimeout(held.timer);
    clearLift(held.element);
    lifted.current = null;
  }, []);

  const end = useCallback(() => {
    const g = gesture.current;
    if (g?.holdTimer) clearTimeout(g.holdTimer);
    gesture.current = null;
    detach.current();
    detach.current = () => undefined;
    setDragging(null);
    updateTileTarget(null);
    updateGroupTarget(null);
  }, [updateGroupTarget, updateTileTarget]);

  const keepLifted = useCallback(
    (element: HTMLElement) => {
      releaseLifted();
      lifted.current = { element, timer: setTimeout(releaseLifted, LIFT_LIMIT_MS) };
    },
    [releaseLifted],
  );

  const drop = useCallback(
    (g: Gesture) => {
      const c = calls.current;
      if (g.kind === "tile") {
        const target = tileTargetRef.current;
        end();
        if (!target || (target.kind === "loose" && c.isLoose(g.id))) {
          glideBack(g.element);
          return;
        }
        c.recordPositions();
        keepLifted(g.element);
        c.onMoveTile(g.id, target).then(
          (changed) => {
            if (!changed) {
              releaseLifted();
              glideBack(g.element);
            }
          },
          () => releaseLifted(),
        );
        return;
      }
      const target = groupTargetRef.current;
      end();
      if (!target) {
        glideBack(g.element);
        return;
      }
      c.recordPositions();
      keepLifted(g.element);
      c.onMoveGroup(g.id, target.zone, target.before).then(
        (changed) => {
          if (!changed) {
            releaseLifted();
            glideBack(g.element);
          }
        },
        () => releaseLifted(),
      );
    },
    [end, keepLifted, releaseLifted],
  );

  const follow = useCallback(
    (g: Gesture, x: number, y: number) => {
      const c = calls.current;
      lift(g.element, x - g.startX, y - g.startY, g.kind === "tile" ? 1.04 : 1);
      if (g.kind === "tile") {
        updateTileTarget(tileTargetAt(x, y, g.id));
      } else {
        const zone = zoneAt(x, y, c.root());
        updateGroupTarget(zone ? { key: g.id, zone, before: groupBefore(y, c.zoneKeys(zone), g.id, c.root()) } : null);
      }
    },
    [updateGroupTarget, updateTileTarget],
  );

  const begin = useCallback(
    (kind: "tile" | "group", id: string, event: ReactPointerEvent<HTMLElement>, element: HTMLElement) => {
      if (event.button !== 0 || !event.isPrimary) return;
      if (startsOnControl(event, event.currentTarget)) return;
      const touch = event.pointerType === "touch";
      if (kind === "group" && touch) return;
      end();
      const g: Gesture = {
        kind,
        id,
        element,
        pointerId: event.pointerId,
        touch,
        mouse: event.pointerType === "mouse",
        startX: event.clientX,
        startY: event.clientY,
        held: false,
        dragging: false,
      };
      gesture.current = g;
      if (touch) {
        g.holdTimer = setTimeout(() => {
          g.held = true;
          swallowClick.current = true;
          if (kind === "tile") calls.current.onTouchHold(id);
        }, TOUCH_HOLD_MS);
      }

      const onMove = (e: PointerEvent) => {
        if (e.pointerId !== g.pointerId || gesture.current !== g) return;
        const distance = Math.hypot(e.clientX - g.startX, e.clientY - g.startY);
        if (!g.dragging) {
          if (g.touch && !g.held) {
            // Moving before the hold is a scroll, not a drag.
            if (distance > DRAG_DISTANCE_OTHER) end();
            return;
          }
          const needed = g.touch ? TOUCH_HOLD_MOVE : g.mouse ? DRAG_DISTANCE_MOUSE : DRAG_DISTANCE_OTHER;
          if (distance < needed) return;
          g.dragging = true;
          swallowClick.current = true;
          setDragging({ kind: g.kind, id: g.id });
        }
        follow(g, e.clientX, e.clientY);
      };
      const onUp = (e: PointerEvent) => {
        if (e.pointerId !== g.pointerId || gesture.current !== g) return;
        if (g.dragging) drop(g);
        else end();
        // A click, if the browser sends one, comes right after this event.
        setTimeout(() => (swallowClick.current = false), 0);
      };
      const onCancel = (e: PointerEvent) => {
        if (e.pointerId !== g.pointerId || gesture.current !== g) return;
        if (g.dragging) glideBack(g.element);
        end();
      };
      // While a touch hold or a drag is on, the page must not scroll.
      const onTouchMove = (e: TouchEvent) => {
        if (g.held || g.dragging) e.preventDefault();
      };
      window.addEventListener("pointermove", onMove);
      window.addEventListener("pointerup", onUp);
      window.addEventListener("pointercancel", onCancel);
      window.addEventListener("touchmove", onTouchMove, { passive: false });
      detach.current = () => {
        window.removeEventListener("pointermove", onMove);
        window.removeEventListener("pointerup", onUp);
        window.removeEventListener("pointercancel", onCancel);
        window.removeEventListener("touchmove", onTouchMove);
      };
    },
    [drop, end, follow],
  );

  useEffect(
    () => () => {
      end();
      releaseLifted();
    },
    [end, releaseLifted],
  );

  /** True once for the click that ends a drag or a touch hold. */
  const takeClick = useCallback(() => {
    if (!swallowClick.current) return true;
    swallowClick.current = false;
    return false;
  }, []);

  return { begin, takeClick, tileTarget, groupTarget, dragging, releaseLifted };
}
