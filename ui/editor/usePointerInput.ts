// Pointer input on the canvas: presses on objects and their handles (moves,
// resizes, a file chip's second press), the drags they start, and the
// listeners that hand every other pointer, wheel and menu event to the input
// machine. The wheel zooms and pans, or steps the size of selected text.

import { useCallback, useEffect, useRef, type Dispatch, type RefObject, type SetStateAction } from "react";
import { errorText } from "../common/errors";
import type { EditorCore } from "./editorCore";
import { scrollsInside } from "./EditorParts";
import { wheelCamera } from "./camera";
import { objectBounds } from "./geometry/bounds";
import { foldFrame, indexById, isFold } from "./geometry/folds";
import type { Effect, InputEvent, PointerRec, TargetInfo } from "./input/types";
import type { DrawingObject } from "./model";
import { DRAG_LABELS, dragStep, handleDrag, scaleBox, type ObjectDrag } from "./objectDrag";
import { trimWindowFoot } from "./richtext/trimFoot";
import { lockedAt, movedIds, pressSelection, startPositions } from "./selection";
import { selectionUnder, stepSelectionSize, sumWheel, wheelPixels, type WheelSum } from "./wheelFont";

function targetInfo(t: EventTarget | null): TargetInfo {
  const el = t instanceof Element ? t : null;
  if (!el) return {};
  return {
    chrome: !!el.closest(".menu, .canvas-minimap, .zoom-chip"),
    menu: !!el.closest(".menu"),
    ownMenu: !!el.closest("table.tnt, .pdf-page"),
    drawingHandle: !!el.closest(".ctrl-handle, .draw-grip, .shape-hit"),
    object: !!el.closest(
      ".draw-obj, .text-window, .img-obj, .pdf-obj, .fold, .sel-move, .draw-grip, .drag-bar, .fold-grip",
    ),
    content: !!el.closest(".content, .math-pop"),
  };
}

export interface PointerDeps {
  dispatch(ev: InputEvent, native?: PointerEvent): Effect[];
  toggleFoldNow(id: string): void;
  ringRef: RefObject<HTMLDivElement | null>;
  /** The topmost locked object under the pointer, which shows the lock badge. */
  setLockHover: Dispatch<SetStateAction<string | null>>;
}

/** Installs the canvas's pointer listeners; answers the press handler PDF pages call. */
export function usePointerInput(core: EditorCore, deps: PointerDeps) {
  const { propsRef, objectsRef, selRef, wrapRef, live, input, settings, timers, pressPoint, heights, locked, clock } =
    core;
  const { update, setSelection, worldOf, applyLive, commit } = core;
  const { dispatch, toggleFoldNow, ringRef, setLockHover } = deps;
  const drag = useRef<ObjectDrag | null>(null);
  const wheelSum = useRef<WheelSum | null>(null);
  const chipPress = useRef<{ id: string; time: number; x: number; y: number } | null>(null);
  const lockHoverRef = useRef<string | null>(null);

  const objectPress = useCallback(
    (e: PointerEvent, id: string, handle: string | null): boolean => {
      const p = propsRef.current;
      const t = p.tool ?? "select";
      const obj = objectsRef.current.find((o) => o.id === id);
      if (!obj || e.button !== 0) return false;
      if (obj.type === "drawing" && t !== "select" && t !== "lasso") return false;
      if (obj.type !== "drawing" && t !== "select") return false;
      const shift = input.current.shift || e.shiftKey;
      if (obj.locked && !shift) return false;
      e.stopPropagation();
      e.preventDefault();
      wrapRef.current?.focus({ preventScroll: true });
      if (obj.type === "file" && !(e.ctrlKey || e.shiftKey || e.metaKey)) {
        // A second plain press on the same chip opens its file.
        const last = chipPress.current;
        chipPress.current = { id, time: e.timeStamp, x: e.clientX, y: e.clientY };
        if (
          last &&
          last.id === id &&
          e.timeStamp - last.time < 450 &&
          Math.hypot(e.clientX - last.x, e.clientY - last.y) < 6
        ) {
          chipPress.current = null;
          p.media?.openFile?.(obj.media, obj.name).catch((err) => p.onToast?.(errorText(err)));
          return true;
        }
      }
      const start = worldOf(e.clientX, e.clientY);
      const frame = isFold(obj) ? foldFrame(obj, indexById(objectsRef.current), heights) : undefined;
      const sized = handleDrag(
        obj,
        handle,
        { pointerId: e.pointerId, start, begun: false },
        heights.get(obj.id),
        frame,
      );
      if (sized) {
        if (sized.kind === "resize-text" || sized.kind === "resize-group") {
          setSelection([id]);
          p.onWindowSelect?.(id);
        }
        drag.current = sized;
      } else {
        const r = pressSelection(objectsRef.current, selRef.current, id, e.ctrlKey || e.metaKey);
        setSelection(r.selection);
        if (r.selection.length === 1) p.onWindowSelect?.(r.selection[0]);
        if (!r.move) return true;
        const ids = movedIds(objectsRef.current, r.selection, shift);
        const toggle = handle === "mark" && !(e.ctrlKey || e.metaKey) ? id : undefined;
        drag.current = {
          kind: "move",
          pointerId: e.pointerId,
          start,
          ids,
          pos: startPositions(objectsRef.current, ids),
          begun: false,
          toggle,
        };
        p.onLiveDraw?.(null);
      }
      try {
        wrapRef.current?.setPointerCapture(e.pointerId);
      } catch {
        /* ignored */
      }
      return true;
    },
    [heights, input, objectsRef, propsRef, selRef, setSelection, worldOf, wrapRef],
  );

  const dragMove = useCallback(
    (e: PointerEvent) => {
      const d = drag.current;
      if (!d || d.pointerId !== e.pointerId) return;
      const w = worldOf(e.clientX, e.clientY);
      const dx = w[0] - d.start[0],
        dy = w[1] - d.start[1];
      if (!d.begun) {
        if (Math.hypot(dx, dy) < 1.5) return;
        d.begun = true;
        propsRef.current.snapshot(DRAG_LABELS[d.kind]);
      }
      const next = dragStep(d, objectsRef.current, w, e.altKey, e.shiftKey || input.current.shift);
      const foot = d.kind === "resize-text" && (d.edge === "s" || d.edge === "se");
      update(foot ? trimWindowFoot(next, d.obj.id, wrapRef.current) : next);
    },
    [input, objectsRef, propsRef, update, worldOf, wrapRef],
  );
  useEffect(() => {
    const wrap = wrapRef.current;
    if (!wrap) return;
    const rec = (e: PointerEvent, type: PointerRec["type"]): PointerRec => {
      const world = worldOf(e.clientX, e.clientY);
      const coalesced = typeof e.getCoalescedEvents === "function" ? e.getCoalescedEvents() : [];
      return {
        type,
        pointerId: e.pointerId,
        pointerType: (e.pointerType || "mouse") as PointerRec["pointerType"],
        button: e.button,
        buttons: e.buttons,
        client: [e.clientX, e.clientY],
        world,
        time: e.timeStamp,
        pressure: e.pressure,
        ctrl: e.ctrlKey,
        meta: e.metaKey,
        shift: e.shiftKey,
        alt: e.altKey,
        detail: e.detail,
        target: targetInfo(e.target),
        samples:
          coalesced.length > 1
            ? coalesced.map((c) => ({ world: worldOf(c.clientX, c.clientY), time: c.timeStamp, pressure: c.pressure }))
            : undefined,
      };
    };
    const downCapture = (e: PointerEvent) => {
      pressPoint.current = { point: worldOf(e.clientX, e.clientY), n: 0 };
      dispatch({ ...rec(e, "down"), phase: "capture" }, e);
    };
    const downBubble = (e: PointerEvent) => {
      const el = e.target instanceof Element ? e.target : null;
      const objEl = el?.closest("[data-oid]");
      const textContent = el?.closest(".text-window .content");
      if (objEl && textContent && (propsRef.current.tool ?? "select") === "select" && e.button === 0) {
        // Typing place: the webview puts the caret; the window is selected.
        const id = objEl.getAttribute("data-oid")!;
        if (!(e.ctrlKey || e.metaKey) && selRef.current.join("|") !== id) setSelection([id]);
        return;
      }
      if (el?.closest(".fold-toggle")) return;
      if (el?.closest(".draw-scale") && e.button === 0) {
        const drawings = objectsRef.current.filter(
          (o): o is DrawingObject => o.type === "drawing" && selRef.current.includes(o.id),
        );
        const box = scaleBox(drawings.map((o) => objectBounds(o)));
        if (!box) return;
        e.stopPropagation();
        e.preventDefault();
        drag.current = {
          kind: "resize-draw",
          pointerId: e.pointerId,
          start: worldOf(e.clientX, e.clientY),
          begun: false,
          box,
          drawings,
        };
        try {
          wrap.setPointerCapture(e.pointerId);
        } catch {
          /* ignored */
        }
        return;
      }
      if (el?.closest(".sel-move") && e.button === 0 && selRef.current.length > 0) {
        e.stopPropagation();
        e.preventDefault();
        const ids = movedIds(objectsRef.current, selRef.current, input.current.shift || e.shiftKey);
        drag.current = {
          kind: "move",
          pointerId: e.pointerId,
          start: worldOf(e.clientX, e.clientY),
          ids,
          pos: startPositions(objectsRef.current, ids),
          begun: false,
        };
        try {
          wrap.setPointerCapture(e.pointerId);
        } catch {
          /* ignored */
        }
        return;
      }
      if (
        objEl &&
        !el?.closest(".fold-field") &&
        objectPress(
          e,
          objEl.getAttribute("data-oid")!,
          el?.closest("[data-handle]")?.getAttribute("data-handle") ?? null,
        )
      )
        return;
      dispatch({ ...rec(e, "down"), phase: "bubble" }, e);
    };
    const moveCapture = (e: PointerEvent) => dispatch({ ...rec(e, "move"), phase: "capture" }, e);
    const moveBubble = (e: PointerEvent) => {
      if (drag.current) return dragMove(e);
      const hover =
        (propsRef.current.tool ?? "select") === "select" && !input.current.shift && !input.current.gesture && !locked
          ? lockedAt(objectsRef.current, worldOf(e.clientX, e.clientY), heights)
          : null;
      if (hover !== lockHoverRef.current) {
        lockHoverRef.current = hover;
        setLockHover(hover);
      }
      if (ringRef.current) {
        const r = wrap.getBoundingClientRect();
        ringRef.current.style.transform = `translate(${e.clientX - r.left}px, ${e.clientY - r.top}px)`;
      }
      dispatch({ ...rec(e, "move"), phase: "bubble" }, e);
    };
    const upBubble = (e: PointerEvent) => {
      if (drag.current?.pointerId === e.pointerId) {
        const d = drag.current;
        drag.current = null;
        if (d.kind === "move" && !d.begun && d.toggle) toggleFoldNow(d.toggle);
        return;
      }
      dispatch({ ...rec(e, e.type === "pointercancel" ? "cancel" : "up"), phase: "bubble" }, e);
    };
    const winMove = (e: PointerEvent) => dispatch({ ...rec(e, "move"), phase: "window" }, undefined);
    const winUp = (e: PointerEvent) =>
      dispatch({ ...rec(e, e.type === "pointercancel" ? "cancel" : "up"), phase: "window" }, undefined);
    const menu = (e: MouseEvent) => {
      const fx = dispatch({ type: "contextmenu", client: [e.clientX, e.clientY] });
      if (fx.some((f) => f.kind === "prevent")) e.preventDefault();
    };
    const penOver = (e: PointerEvent) => {
      if (e.pointerType === "pen") dispatch({ type: "penHover", time: e.timeStamp, over: e.type !== "pointerleave" });
    };
    const wheel = (e: WheelEvent) => {
      if (locked) {
        if (e.ctrlKey) e.preventDefault();
        return;
      }
      const r = wrap.getBoundingClientRect();
      const target = e.target instanceof Element ? e.target : null;
      const sized = !e.ctrlKey && !(e.buttons & 4) ? selectionUnder(wrap, e.clientX, e.clientY) : null;
      if (sized) {
        e.preventDefault();
        const { next, step } = sumWheel(wheelSum.current, wheelPixels(e.deltaY, e.deltaMode), clock.now());
        wheelSum.current = next;
        if (step) stepSelectionSize(sized, step, propsRef.current.defaultSize ?? 11, propsRef.current.snapshot);
        return;
      }
      if (!e.ctrlKey && scrollsInside(target, wrap, e)) return;
      e.preventDefault();
      applyLive(
        wheelCamera(
          live.current,
          {
            deltaX: e.deltaX,
            deltaY: e.deltaY,
            deltaMode: e.deltaMode,
            ctrl: e.ctrlKey,
            shift: e.shiftKey,
            middleHeld: (e.buttons & 4) !== 0,
            px: e.clientX - r.left - wrap.clientLeft,
            py: e.clientY - r.top - wrap.clientTop,
          },
          settings.current.invertHorizontal,
        ),
      );
      if (timers.current.wheel) clock.clearTimeout(timers.current.wheel);
      timers.current.wheel = clock.setTimeout(() => commit(live.current), 120);
    };
    const prevent = (e: Event) => e.preventDefault();
    const scrollReset = () => {
      wrap.scrollLeft = 0;
      wrap.scrollTop = 0;
    };
    const opts = { capture: true } as const;
    wrap.addEventListener("pointerdown", downCapture, opts);
    wrap.addEventListener("pointerdown", downBubble);
    wrap.addEventListener("pointermove", moveCapture, opts);
    wrap.addEventListener("pointermove", moveBubble);
    wrap.addEventListener("pointerup", upBubble);
    wrap.addEventListener("pointercancel", upBubble);
    wrap.addEventListener("contextmenu", menu, opts);
    wrap.addEventListener("pointerover", penOver);
    wrap.addEventListener("pointerleave", penOver);
    wrap.addEventListener("wheel", wheel, { passive: false });
    wrap.addEventListener("gesturestart", prevent);
    wrap.addEventListener("gesturechange", prevent);
    wrap.addEventListener("dragstart", prevent);
    wrap.addEventListener("scroll", scrollReset);
    window.addEventListener("pointermove", winMove, opts);
    window.addEventListener("pointerup", winUp, opts);
    window.addEventListener("pointercancel", winUp, opts);
    return () => {
      wrap.removeEventListener("pointerdown", downCapture, opts);
      wrap.removeEventListener("pointerdown", downBubble);
      wrap.removeEventListener("pointermove", moveCapture, opts);
      wrap.removeEventListener("pointermove", moveBubble);
      wrap.removeEventListener("pointerup", upBubble);
      wrap.removeEventListener("pointercancel", upBubble);
      wrap.removeEventListener("contextmenu", menu, opts);
      wrap.removeEventListener("pointerover", penOver);
      wrap.removeEventListener("pointerleave", penOver);
      wrap.removeEventListener("wheel", wheel);
      wrap.removeEventListener("gesturestart", prevent);
      wrap.removeEventListener("gesturechange", prevent);
      wrap.removeEventListener("dragstart", prevent);
      wrap.removeEventListener("scroll", scrollReset);
      window.removeEventListener("pointermove", winMove, opts);
      window.removeEventListener("pointerup", winUp, opts);
      window.removeEventListener("pointercancel", winUp, opts);
    };
  }, [
    applyLive,
    clock,
    commit,
    dispatch,
    dragMove,
    heights,
    input,
    live,
    locked,
    objectPress,
    objectsRef,
    pressPoint,
    propsRef,
    ringRef,
    selRef,
    setLockHover,
    setSelection,
    settings,
    timers,
    toggleFoldNow,
    worldOf,
    wrapRef,
  ]);

  return objectPress;
}
