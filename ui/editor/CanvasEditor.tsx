// The canvas editor: one note's objects in a transformed world layer. The
// component holds the committed camera, the selection and what overlays
// show; everything it decides goes through the pure modules (camera,
// input machine, geometry, selection, tools). Camera motion writes straight
// into the page and re-renders objects only when the view leaves the band.

import { useCallback, useEffect, useMemo, useRef, useState, type CSSProperties } from "react";
import "./editor.css";
import { DragGhost, Minimap, previewObject, scrollsInside, wrapCentre } from "./EditorParts";
import { registerCanvasView, tickCanvasViews } from "../ask/canvasViews";
import {
  DEFAULT_CAMERA,
  fitCamera,
  leftBand,
  minimapMapping,
  minimapRect,
  paperBackground,
  renderBand,
  startCamera,
  tileKey,
  toWorld,
  viewRect,
  wheelCamera,
  zoomLabel,
  type Camera,
} from "./camera";
import { systemClock } from "./clock";
import { DrawingView } from "./DrawingView";
import type { EditorProps } from "./editorTypes";
import { objectBounds, type Heights } from "./geometry/bounds";
import { eraserPass } from "./geometry/eraser";
import { finishArrow, finishShape, finishStroke } from "./geometry/finish";
import { foldAt, foldFrame, hiddenIds, indexById, isFold, markBox } from "./geometry/folds";
import { lassoPolygon } from "./geometry/lasso";
import { rectsIntersect, unionRects, type Pt, type Rect } from "./geometry/points";
import { initialInputState, step } from "./input/machine";
import type { Effect, InputContext, InputEvent, PointerRec, TargetInfo } from "./input/types";
import { editorKey } from "./keys";
import { liveInkDraft } from "./liveDraft";
import { drawLiveInk } from "./liveInk";
import { objectsOf, withObjects, type CanvasObject, type DrawingObject } from "./model";
import { ObjectView, plainText } from "./ObjectViews";
import {
  applyLasso,
  hitAt,
  lassoSelection,
  lockedAt,
  marqueeHits,
  movedIds,
  moveObjects,
  pressSelection,
  startPositions,
} from "./selection";
import { DEFAULT_EDITOR_SETTINGS, readEditorSettings } from "./settings";
import { clipboardContents, copyObjects, isMarker, MARKER, pasteObjects, setClipboard } from "./tools/clipboard";
import { addObject, deleteObjects, drawingFrom, newTextWindow, toggleFold } from "./tools/operations";
import { FoldView } from "./FoldView";
import { SelectionAids } from "./SelectionAids";
import { canvasViewEntry, editorHandle } from "./editorHandle";
import { placePicture } from "./tools/pictures";
import { pictureIsPicked, PdfView } from "./pdf/PdfView";
import { usePdfCalls } from "./pdfCalls";
import { selectionUnder, stepSelectionSize, sumWheel, wheelPixels, type WheelSum } from "./wheelFont";
import { DRAG_LABELS, dragStep, handleDrag, scaleBox, type ObjectDrag } from "./objectDrag";
import { useCanvasMenu } from "./canvasMenu";
import { TextWindow } from "./richtext/TextWindow";
import { useTextWindowCalls } from "./textWindowCalls";
import { errorText } from "../common/errors";
import { onWindowEvent } from "../app/windowEvents";

const noop = () => {};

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

export function CanvasEditor(props: EditorProps) {
  const clock = props.clock ?? systemClock;
  const objects = objectsOf(props.note);
  const locked = !!props.lockedView;
  const tool = props.tool ?? "select";
  const heightsRef = useRef<Heights>(props.heightsRef?.current ?? new Map());
  const heights = props.heightsRef?.current ?? heightsRef.current;

  const [cam, setCam] = useState<Camera>(
    () => props.lockedView ?? props.initialCam ?? startCamera(objects.map((o) => objectBounds(o, heights))),
  );
  const [size, setSize] = useState({ w: 0, h: 0 });
  const [selection, setSelectionState] = useState<string[]>([]);
  const [marquee, setMarquee] = useState<Rect | null>(null);
  const [lasso, setLasso] = useState<Pt[] | null>(null);
  const [preview, setPreview] = useState<CanvasObject | null>(null);
  const [ring, setRing] = useState(false);
  // The text window just made by a click, which takes the caret on mount.
  const [typing, setTyping] = useState<string | null>(null);
  const [shiftHeld, setShiftHeld] = useState(false);
  // The topmost locked object under the pointer, which shows the lock badge.
  const [lockHover, setLockHover] = useState<string | null>(null);
  const lockHoverRef = useRef<string | null>(null);

  const wrapRef = useRef<HTMLDivElement>(null);
  const worldRef = useRef<HTMLDivElement>(null);
  const chipRef = useRef<HTMLButtonElement>(null);
  const miniViewRef = useRef<HTMLDivElement>(null);
  const inkRef = useRef<HTMLCanvasElement>(null);
  const ringRef = useRef<HTMLDivElement>(null);
  const live = useRef<Camera>(cam);
  const committed = useRef<Camera>(cam);
  const sizeRef = useRef({ w: 0, h: 0 });
  const input = useRef(initialInputState());
  const objectsRef = useRef(objects);
  const selRef = useRef(selection);
  const settings = useRef(DEFAULT_EDITOR_SETTINGS);
  const drag = useRef<ObjectDrag | null>(null);
  const timers = useRef<{ moving?: number; wheel?: number; frame?: number; erase?: number; paste?: number }>({});
  const pendingErase = useRef<CanvasObject[] | null>(null);
  const erased = useRef(new Set<number>());
  const pressPoint = useRef<{ point: Pt; n: number } | null>(null);
  const propsRef = useRef(props);
  propsRef.current = props;
  objectsRef.current = objects;

  const setSelection = useCallback((ids: string[]) => {
    selRef.current = ids;
    setSelectionState(ids);
    propsRef.current.onSelectionChange?.(ids);
  }, []);

  const update = useCallback((list: CanvasObject[]) => {
    objectsRef.current = list;
    propsRef.current.onUpdate((n) => withObjects(n, list));
  }, []);

  const wheelSum = useRef<WheelSum | null>(null);
  const chipPress = useRef<{ id: string; time: number; x: number; y: number } | null>(null);
  const pressRef = useRef<(e: PointerEvent, id: string, handle: string | null) => boolean>(() => false);
  const pdf = usePdfCalls({
    objectsRef,
    selRef,
    propsRef,
    heights,
    update,
    setSelection,
    press: (e, id, handle) => pressRef.current(e, id, handle),
  });

  // ---- camera --------------------------------------------------------------
  const commit = useCallback((c: Camera) => {
    live.current = c;
    committed.current = c;
    setCam(c);
  }, []);

  const applyLive = useCallback(
    (c: Camera, commitNow = false) => {
      live.current = c;
      const { w, h } = sizeRef.current;
      const world = worldRef.current,
        wrap = wrapRef.current;
      if (world) world.style.transform = `translate(${c.x}px, ${c.y}px) scale(${c.z})`;
      if (wrap) Object.assign(wrap.style, paperBackground(locked ? "blank" : (propsRef.current.paper ?? "dots"), c));
      if (chipRef.current) chipRef.current.textContent = zoomLabel(c.z);
      const p = propsRef.current;
      if (!locked && p.liveCamRef) p.liveCamRef.current = { ...c, w, h };
      if (!locked) p.onLiveCam?.({ ...c, w, h });
      tickCanvasViews();
      if (commitNow) return commit(c);
      world?.classList.add("moving");
      if (timers.current.moving) clock.clearTimeout(timers.current.moving);
      timers.current.moving = clock.setTimeout(() => {
        world?.classList.remove("moving");
        if (tileKey(live.current, w, h) !== tileKey(committed.current, w, h)) commit(live.current);
      }, 140);
      const band = renderBand(committed.current, w, h);
      if (tileKey(c, w, h) !== tileKey(committed.current, w, h) && leftBand(band, c, w, h)) commit(c);
    },
    [clock, commit, locked],
  );

  useEffect(() => {
    if (props.lockedView) commit(props.lockedView);
  }, [props.lockedView, commit]);

  // ---- wrap size -------------------------------------------------------------
  useEffect(() => {
    const wrap = wrapRef.current;
    if (!wrap) return;
    const measure = () => {
      sizeRef.current = { w: wrap.clientWidth, h: wrap.clientHeight };
      setSize(sizeRef.current);
    };
    measure();
    if (typeof ResizeObserver === "undefined") return;
    const ro = new ResizeObserver(measure);
    ro.observe(wrap);
    return () => ro.disconnect();
  }, []);

  // ---- settings ------------------------------------------------------------
  useEffect(() => {
    const read = () =>
      (propsRef.current.readSettings ?? readEditorSettings)().then((s) => (settings.current = s), noop);
    read();
    return onWindowEvent("tessarine-settings-changed", read);
  }, []);

  // ---- context of the input machine ------------------------------------------
  const context = useCallback((): InputContext => {
    const p = propsRef.current;
    return {
      tool: p.tool ?? "select",
      flags: settings.current.flags,
      zoom: live.current.z,
      locked,
      drawColor: p.drawColor ?? "#23201c",
      drawWidth: p.drawWidth ?? 2,
      hlOpacity: p.hlOpacity ?? 0.4,
      arrowMode: p.arrowMode ?? "free",
      objects: objectsRef.current,
      selectedCount: selRef.current.length,
      editing: document.activeElement?.closest?.(".content") != null,
      menuOpen: !!document.querySelector(".menu"),
      foldAt: (pt) => foldAt(objectsRef.current, pt[0], pt[1], heights)?.id ?? null,
    };
  }, [heights, locked]);

  const worldOf = useCallback((cx: number, cy: number): Pt => {
    const r = wrapRef.current?.getBoundingClientRect();
    const left = (r?.left ?? 0) + (wrapRef.current?.clientLeft ?? 0),
      top = (r?.top ?? 0) + (wrapRef.current?.clientTop ?? 0);
    return toWorld(live.current, cx - left, cy - top);
  }, []);

  // ---- effects of the input machine ------------------------------------------
  const createText = useCallback(
    (at: Pt, label: string | null) => {
      const p = propsRef.current;
      const list = objectsRef.current;
      const maxZ = list.reduce((m, o) => Math.max(m, o.z), 0);
      const t = newTextWindow(at, maxZ + 1, {
        font: p.defaultFont ?? "Segoe UI",
        size: p.defaultSize ?? 11,
        color: p.defaultColor,
      });
      if (label) p.snapshot(label);
      update(addObject(list, t, foldAt(list, at[0], at[1], heights)?.id ?? null));
      p.onTextEditStart?.(t.id);
      setTyping(t.id);
      setSelection([t.id]);
    },
    [heights, setSelection, update],
  );

  const run = useCallback(
    (effects: Effect[], native?: PointerEvent) => {
      const p = propsRef.current;
      for (const e of effects) {
        switch (e.kind) {
          case "prevent":
            native?.preventDefault();
            break;
          case "stop":
            native?.stopPropagation();
            break;
          case "capture":
            try {
              wrapRef.current?.setPointerCapture(e.pointerId);
            } catch {
              /* refused capture is ignored */
            }
            break;
          case "liveDraw":
            p.onLiveDraw?.(null);
            break;
          case "clearSelection":
            if (selRef.current.length) setSelection([]);
            break;
          case "blurText":
            if (document.activeElement instanceof HTMLElement && document.activeElement.closest(".content"))
              document.activeElement.blur();
            break;
          case "focusWrap":
            wrapRef.current?.focus({ preventScroll: true });
            break;
          case "ring":
            setRing(e.on);
            break;
          case "liveInk": {
            if (timers.current.frame) break;
            timers.current.frame = clock.requestFrame(() => {
              timers.current.frame = undefined;
              if (inkRef.current)
                drawLiveInk(
                  inkRef.current,
                  liveInkDraft(input.current.gesture),
                  live.current,
                  window.devicePixelRatio || 1,
                );
            });
            break;
          }
          case "eraseStep": {
            const list = pendingErase.current ?? objectsRef.current;
            const out = eraserPass(list, e.from, e.to, (p.eraserRadius ?? 12) / live.current.z, p.eraserMode ?? "area");
            if (!out) break;
            if (!erased.current.has(e.token)) {
              erased.current.add(e.token);
              p.snapshot("erase");
            }
            pendingErase.current = out;
            objectsRef.current = out;
            if (!timers.current.erase)
              timers.current.erase = clock.requestFrame(() => {
                timers.current.erase = undefined;
                if (pendingErase.current) update(pendingErase.current);
                pendingErase.current = null;
              });
            break;
          }
          case "eraseFlush":
            if (timers.current.erase) clock.cancelFrame(timers.current.erase);
            timers.current.erase = undefined;
            if (pendingErase.current) update(pendingErase.current);
            pendingErase.current = null;
            break;
          case "restoreObjects":
            update([...e.objects]);
            break;
          case "toolChord":
            p.onToolChord?.({ x: e.client[0], y: e.client[1] });
            break;
          case "panBy":
            applyLive({ ...live.current, x: live.current.x + e.dx, y: live.current.y + e.dy });
            break;
          case "commitCamera":
            commit(live.current);
            break;
          case "createText":
            createText(e.world, "create-text");
            break;
          case "marquee": {
            const r = {
              x: Math.min(e.start[0], e.current[0]),
              y: Math.min(e.start[1], e.current[1]),
              w: Math.abs(e.current[0] - e.start[0]),
              h: Math.abs(e.current[1] - e.start[1]),
            };
            setMarquee(r.w >= 2 || r.h >= 2 ? r : null);
            const base = e.additive ? selRef.current : [];
            const hits = marqueeHits(objectsRef.current, e.start, e.current, input.current.shift, heights);
            const next = [...base, ...hits.filter((h) => !base.includes(h))];
            if (next.join("|") !== selRef.current.join("|")) setSelection(next);
            break;
          }
          case "marqueeEnd": {
            setMarquee(null);
            if (e.dragPixels < 4) {
              if (e.additive) {
                const top = hitAt(objectsRef.current, e.start, heights);
                if (top)
                  setSelection(
                    selRef.current.includes(top.id)
                      ? selRef.current.filter((s) => s !== top.id)
                      : [...selRef.current, top.id],
                  );
              } else if (!e.busyAtPress && !e.modifiers) {
                createText(e.start, null);
              }
            } else if (selRef.current.length === 1) p.onWindowSelect?.(selRef.current[0]);
            break;
          }
          case "lasso":
            setLasso(e.points.length > 1 ? lassoPolygon(e.points) : null);
            break;
          case "lassoEnd": {
            setLasso(null);
            if (e.screenLength < 6) {
              if (!e.additive) setSelection([]);
              break;
            }
            const hits = lassoSelection(objectsRef.current, lassoPolygon(e.points), heights);
            const next = applyLasso(selRef.current, hits, e.additive);
            setSelection(next);
            if (!e.additive && hits.length === 1) p.onWindowSelect?.(hits[0]);
            break;
          }
          case "preview":
            setPreview(previewObject(e.gesture, p));
            break;
          case "commitStroke": {
            if (inkRef.current) drawLiveInk(inkRef.current, null, live.current, 1);
            const made = finishStroke(e.draft);
            if (!made) break;
            const obj = drawingFrom(made, objectsRef.current);
            p.snapshot("stroke");
            update(addObject(objectsRef.current, obj, e.fold));
            p.onLiveDraw?.(obj.id);
            break;
          }
          case "commitShape": {
            const made = finishShape(e.shape, e.start, e.end, p.drawWidth ?? 2, p.drawColor ?? "#23201c");
            if (!made) break;
            const obj = drawingFrom(made, objectsRef.current);
            p.snapshot("shape");
            update(addObject(objectsRef.current, obj, e.fold));
            p.onLiveDraw?.(obj.id);
            break;
          }
          case "commitArrow": {
            const made = finishArrow(e.start, e.end, e.path, {
              mode: p.arrowMode ?? "free",
              head: p.arrowHead ?? "drawn",
              body: p.arrowBody ?? "single",
              width: p.drawWidth ?? 2,
              color: p.drawColor ?? "#23201c",
            });
            if (!made) break;
            const obj = drawingFrom(made, objectsRef.current);
            p.snapshot("arrow");
            update(addObject(objectsRef.current, obj, e.fold));
            p.onLiveDraw?.(obj.id);
            break;
          }
          case "objectEnd":
            break;
          case "timer":
            clock.setTimeout(() => dispatch({ type: "timer", name: e.name, time: clock.now() }), e.delay);
            break;
          case "openMenu":
            openMenu(e.client);
            break;
        }
      }
    },
    [applyLive, clock, commit, createText, heights, setSelection, update],
  );

  const dispatch = useCallback(
    (ev: InputEvent, native?: PointerEvent) => {
      const r = step(input.current, ev, context());
      input.current = r.state;
      run(r.effects, native);
      return r.effects;
    },
    [context, run],
  );

  // ---- clipboard and list operations -------------------------------------------
  const copy = useCallback((ids: string[]) => {
    setClipboard(copyObjects(objectsRef.current, ids, propsRef.current.note.media ?? {}));
    navigator.clipboard?.writeText(MARKER).catch(noop);
  }, []);

  const remove = useCallback(
    (ids: string[], force: boolean) => {
      const out = deleteObjects(objectsRef.current, ids, force);
      if (!out) return;
      propsRef.current.snapshot("delete");
      update(out);
      setSelection([]);
    },
    [setSelection, update],
  );

  const toggleFoldNow = useCallback(
    (id: string) => {
      const list = objectsRef.current;
      const f = list.find((o) => o.id === id);
      if (!f || !isFold(f)) return;
      propsRef.current.snapshot("fold");
      update(toggleFold(list, id, heights));
      if (!f.collapsed && (f.children ?? []).length > 0) {
        const kids = new Set(f.children);
        const rest = selRef.current.filter((s) => !kids.has(s));
        setSelection(rest.includes(id) ? rest : [...rest, id]);
      }
    },
    [heights, setSelection, update],
  );

  const pasteClipboard = useCallback(() => {
    const clip = clipboardContents();
    if (clip.objects.length === 0) return;
    const plan = pasteObjects(objectsRef.current, clip, pressPoint.current, heights);
    if (pressPoint.current) pressPoint.current.n++;
    propsRef.current.snapshot("paste");
    objectsRef.current = plan.objects;
    propsRef.current.onUpdate((n) => ({
      ...withObjects(n, plan.objects),
      media: { ...(n.media ?? {}), ...clip.media },
    }));
    setSelection(plan.selection);
  }, [heights, setSelection]);

  const { commitText, textHeight, growText } = useTextWindowCalls({
    objectsRef,
    selRef,
    heights,
    update,
    setSelection,
    setTyping,
  });

  const openMenu = useCanvasMenu({
    objectsRef,
    selRef,
    propsRef,
    heights,
    locked,
    pdf,
    update,
    setSelection,
    worldOf,
    copy,
    remove,
    pasteClipboard,
    commitText,
    growText,
  });

  // ---- text windows ------------------------------------------------------------

  // ---- object presses (select and lasso tools) ---------------------------------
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
    [heights, setSelection, worldOf],
  );
  pressRef.current = objectPress;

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
      update(dragStep(d, objectsRef.current, w, e.altKey, e.shiftKey || input.current.shift));
    },
    [update, worldOf],
  );

  // ---- listeners ---------------------------------------------------------------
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
  }, [applyLive, clock, commit, dispatch, dragMove, heights, locked, objectPress, toggleFoldNow, worldOf]);

  // ---- keys and clipboard events -------------------------------------------------
  useEffect(() => {
    const editable = () => {
      const a = document.activeElement as HTMLElement | null;
      const inInput = !!a && (a.tagName === "INPUT" || a.tagName === "TEXTAREA");
      return { inInput, inEditable: inInput || !!a?.isContentEditable };
    };
    const keydown = (e: KeyboardEvent) => {
      if (e.key === "Shift") {
        dispatch({ type: "key", shift: true });
        setShiftHeld(true);
      }
      const f = editable();
      if (e.code === "Space" && !f.inEditable) dispatch({ type: "key", space: true });
      const act = editorKey(e, {
        ...f,
        selectedCount: selRef.current.length,
        wholeWindowMarked: !!propsRef.current.highlightedTextId,
        locked,
      });
      if (!act) return;
      const p = propsRef.current;
      switch (act.kind) {
        case "space":
          return;
        case "clear-selection":
          setSelection([]);
          return;
        case "reset-camera":
          e.preventDefault();
          commit({ ...DEFAULT_CAMERA });
          applyLive({ ...DEFAULT_CAMERA }, true);
          return;
        case "select-all":
          e.preventDefault();
          setSelection(objectsRef.current.map((o) => o.id));
          return;
        case "delayed-paste": {
          const mine = ++pasteCount;
          if (timers.current.paste) clock.clearTimeout(timers.current.paste);
          timers.current.paste = clock.setTimeout(() => {
            if (mine !== pasteCount || editable().inEditable) return;
            const media = p.media;
            (media ? media.clipboardImage().catch(() => null) : Promise.resolve(null)).then((stored) => {
              if (stored) return placeStored(stored);
              pasteClipboard();
            });
          }, 60);
          return;
        }
        case "delete":
          e.preventDefault();
          e.stopImmediatePropagation();
          (document.activeElement as HTMLElement | null)?.blur?.();
          remove(selRef.current, act.withLocked);
          return;
        case "nudge": {
          e.preventDefault();
          const ids = movedIds(objectsRef.current, selRef.current, e.shiftKey);
          if (ids.length === 0) return;
          p.snapshot("nudge", 700);
          update(moveObjects(objectsRef.current, startPositions(objectsRef.current, ids), act.dx, act.dy));
          return;
        }
      }
    };
    const keyup = (e: KeyboardEvent) => {
      if (e.key === "Shift") {
        dispatch({ type: "key", shift: false });
        setShiftHeld(false);
      }
      if (e.code === "Space") dispatch({ type: "key", space: false });
    };
    const blur = () => {
      dispatch({ type: "key", shift: false });
      setShiftHeld(false);
    };
    let pasteCount = 0;
    const placeStored = (stored: { key: string; mime: string; size: number }) => {
      const p = propsRef.current;
      const centre = worldOf(...wrapCentre(wrapRef.current));
      placePicture(stored, {
        mediaBase: p.mediaBase,
        objects: objectsRef.current,
        press: pressPoint.current,
        centre,
        heights,
      }).then(
        (plan) => {
          if (!plan) return;
          p.snapshot("paste-image");
          objectsRef.current = plan.objects;
          p.onUpdate((n) => ({
            ...withObjects(n, plan.objects),
            media: { ...(n.media ?? {}), [stored.key]: { mime: stored.mime, size: stored.size } },
          }));
          setSelection([plan.id]);
        },
        () => {},
      );
    };
    const onCopy = (e: ClipboardEvent) => {
      const f = editable();
      const text = document.getSelection()?.toString() ?? "";
      if (f.inEditable || text.trim() || selRef.current.length === 0 || pictureIsPicked()) return;
      e.preventDefault();
      copy(selRef.current);
      e.clipboardData?.setData("text/plain", MARKER);
      if (e.type === "cut") remove(selRef.current, input.current.shift);
    };
    const onPaste = (e: ClipboardEvent) => {
      if (editable().inEditable) return;
      pasteCount++;
      const text = e.clipboardData?.getData("text/plain") ?? "";
      const files = [...(e.clipboardData?.files ?? [])];
      if (!isMarker(text) && files.length > 0) {
        e.preventDefault();
        const other = files.some(
          (f) =>
            !/^image\//.test(f.type) ||
            !/(png|jpe?g|gif|webp|bmp)$/i.test(f.name.split(".").pop() || f.type.split("/")[1] || ""),
        );
        const p = propsRef.current;
        if (other && p.onPasteFiles) return p.onPasteFiles(files);
        const pic = files.find((f) => /^image\//.test(f.type));
        if (pic && p.media)
          pic
            .arrayBuffer()
            .then((b) => p.media!.put(new Uint8Array(b), pic.type.split("/")[1] || "png"))
            .then(placeStored, noop);
        return;
      }
      if (!isMarker(text) && !text.trim()) {
        propsRef.current.media?.clipboardImage().then((s) => s && placeStored(s), noop);
        return;
      }
      e.preventDefault();
      pasteClipboard();
    };
    window.addEventListener("keydown", keydown, true);
    window.addEventListener("keyup", keyup, true);
    window.addEventListener("blur", blur);
    window.addEventListener("copy", onCopy, true);
    window.addEventListener("cut", onCopy, true);
    window.addEventListener("paste", onPaste, true);
    return () => {
      window.removeEventListener("keydown", keydown, true);
      window.removeEventListener("keyup", keyup, true);
      window.removeEventListener("blur", blur);
      window.removeEventListener("copy", onCopy, true);
      window.removeEventListener("cut", onCopy, true);
      window.removeEventListener("paste", onPaste, true);
    };
  }, [
    applyLive,
    clock,
    commit,
    copy,
    dispatch,
    heights,
    locked,
    pasteClipboard,
    remove,
    setSelection,
    update,
    worldOf,
  ]);

  // ---- capture registration and the handle ------------------------------------------
  useEffect(() => {
    const wrap = wrapRef.current;
    if (!wrap) return;
    return registerCanvasView(
      canvasViewEntry({
        key: propsRef.current.note.path,
        wrap,
        wrapRef,
        live,
        sizeRef,
        objectsRef,
        selRef,
        heights,
        locked,
        applyLive,
      }),
    );
  }, [applyLive, heights, locked]);

  useEffect(
    () => () => {
      const t = timers.current;
      for (const id of [t.moving, t.wheel, t.paste]) if (id) clock.clearTimeout(id);
      for (const id of [t.frame, t.erase]) if (id) clock.cancelFrame(id);
    },
    [clock],
  );

  if (props.viewRef)
    props.viewRef.current = editorHandle({
      wrapRef,
      live,
      sizeRef,
      objectsRef,
      heights,
      worldOf,
      applyLive,
      setSelection,
    });

  useEffect(() => propsRef.current.onRender?.());

  // ---- rendering -------------------------------------------------------------------
  const band = useMemo(() => renderBand(cam, size.w, size.h), [cam, size.w, size.h]);
  const sorted = useMemo(
    () => [...objects].sort((a, b) => (a.type === "pdf" ? 0 : 1) - (b.type === "pdf" ? 0 : 1) || a.z - b.z),
    [objects],
  );
  const hidden = useMemo(() => hiddenIds(objects), [objects]);
  const foldKids = useMemo(() => new Set(objects.filter(isFold).flatMap((f) => f.children ?? [])), [objects]);
  const bounds = useMemo(() => objects.map((o) => objectBounds(o, heights)), [objects, heights]);
  const content = useMemo(() => unionRects(bounds), [bounds]);
  const query = props.findQuery?.trim().toLowerCase();
  const selSet = new Set(selection);
  const byId = indexById(objects);
  const handles =
    tool === "select" &&
    !locked &&
    (selection.length === 1 ||
      (selection.length > 1 &&
        objects
          .filter((o) => selSet.has(o.id))
          .every((o, _i, all) => o.type === "image" && !!o.join && o.join === (all[0] as { join?: string }).join)));

  const renderObject = (o: CanvasObject) => {
    if (hidden.has(o.id)) return null;
    if (o.type === "drawing") {
      if (!selSet.has(o.id) && !rectsIntersect(objectBounds(o), band)) return null;
      return (
        <DrawingView
          key={o.id}
          obj={o}
          selected={selSet.has(o.id)}
          handles={handles && selSet.has(o.id)}
          onPress={noop}
        />
      );
    }
    if (o.type === "group") return null;
    if (o.type === "text") {
      const found = !!query && plainText(o.blocks).toLowerCase().includes(query);
      return (
        <TextWindow
          key={o.id}
          obj={o}
          selected={selSet.has(o.id)}
          editable={!locked && !props.note.read_only}
          highlight={found}
          showResize={handles && selSet.has(o.id)}
          canvasHighlight={props.highlightedTextId === o.id}
          autoFocus={typing === o.id}
          onCommit={commitText}
          onHeight={textHeight}
          onGrowWidth={growText}
          onCreateAt={(c) => createText(worldOf(c.x, c.y), "create-text")}
          onEditStart={props.onTextEditStart ? (id) => props.onTextEditStart?.(id) : undefined}
          snapshot={props.snapshot}
        />
      );
    }
    if (o.type === "pdf") {
      const editable = !locked && !props.note.read_only;
      return (
        <PdfView
          key={o.id}
          obj={o}
          size={props.note.media?.[o.media]?.size ?? 0}
          zoom={cam.z}
          view={band}
          active={selSet.has(o.id)}
          mediaBase={props.mediaBase}
          chosen={pdf.chosen.get(o.id)}
          editable={editable}
          pressable={editable && tool === "select"}
          calls={pdf.callsFor(o.id)}
        />
      );
    }
    return (
      <ObjectView
        key={o.id}
        obj={o}
        selected={selSet.has(o.id)}
        media={props.note.media}
        height={heights.get(o.id)}
        found={false}
        mediaBase={props.mediaBase}
        onPress={noop}
      />
    );
  };

  const paper = paperBackground(locked ? "blank" : (props.paper ?? "dots"), cam);
  const cls = ["canvas-wrap", locked ? "locked" : "", shiftHeld ? "shift-held" : ""].filter(Boolean).join(" ");
  const worldCls = [
    "canvas-world",
    tool !== "select" ? "drawing" : "",
    tool === "lasso" ? "lasso" : "",
    selection.length > 1 ? "multi" : "",
  ]
    .filter(Boolean)
    .join(" ");
  const mm =
    !locked && objects.length > 0 && size.w > 0 && content
      ? minimapMapping(content, viewRect(cam, size.w, size.h))
      : null;
  const radius = props.eraserRadius ?? 12;
  const wrapStyle: CSSProperties = {
    overflow: "hidden",
    touchAction: "none",
    cursor: tool === "eraser" ? "none" : tool === "select" ? "default" : "crosshair",
    ...paper,
  };

  return (
    <div ref={wrapRef} className={cls} tabIndex={-1} style={wrapStyle}>
      {(tool === "eraser" || ring) && (
        <div
          ref={ringRef}
          className={`eraser-ring ${props.eraserMode ?? "area"}`}
          style={{
            position: "absolute",
            left: -radius,
            top: -radius,
            width: 2 * radius,
            height: 2 * radius,
            borderRadius: "50%",
            pointerEvents: "none",
          }}
        />
      )}
      {!locked && objects.length > 0 && (
        <button
          className="zoom-chip zoom-fit"
          title="Show the whole note"
          onPointerDown={(e) => e.stopPropagation()}
          onClick={() => {
            const f = fitCamera(bounds, size.w, size.h);
            if (f) applyLive(f, true);
          }}
        >
          Show the whole note
        </button>
      )}
      {!locked && (
        <button
          ref={chipRef}
          className="zoom-chip"
          title="Zoom (Ctrl+scroll) — click to reset to 100% (Ctrl+0)"
          onPointerDown={(e) => e.stopPropagation()}
          onClick={() => applyLive({ ...DEFAULT_CAMERA }, true)}
        >
          {zoomLabel(cam.z)}
        </button>
      )}
      {mm && content && (
        <Minimap
          mm={mm}
          content={minimapRect(mm, content)}
          view={minimapRect(mm, viewRect(cam, size.w, size.h))}
          viewRef={miniViewRef}
          onCentre={(c) => applyLive(c)}
          onDone={() => commit(live.current)}
          cam={live}
          size={sizeRef}
        />
      )}
      <div
        ref={worldRef}
        className={worldCls}
        style={{
          position: "absolute",
          left: 0,
          top: 0,
          transformOrigin: "0 0",
          transform: `translate(${cam.x}px, ${cam.y}px) scale(${cam.z})`,
        }}
      >
        {props.dragGhost && <DragGhost g={props.dragGhost} />}
        {sorted.filter((o) => !isFold(o) && !foldKids.has(o.id)).map(renderObject)}
        {sorted.filter(isFold).map((f) => (
          <FoldView
            key={f.id}
            fold={f}
            box={f.collapsed ? markBox(f) : foldFrame(f, byId, heights)}
            selected={selSet.has(f.id)}
            empty={(f.children ?? []).length === 0}
            handles={handles && selSet.has(f.id)}
            onToggle={toggleFoldNow}
          >
            {!f.collapsed && sorted.filter((o) => (f.children ?? []).includes(o.id)).map(renderObject)}
          </FoldView>
        ))}
        <SelectionAids
          objects={objects}
          selection={selSet}
          tool={tool}
          locked={locked}
          heights={heights}
          lockHover={shiftHeld ? null : lockHover}
          zoom={cam.z}
        />
        {marquee && (
          <div
            className="marquee"
            style={{
              position: "absolute",
              left: marquee.x,
              top: marquee.y,
              width: marquee.w,
              height: marquee.h,
              zIndex: 1000000,
            }}
          />
        )}
        {lasso && (
          <svg
            className="draw-obj lasso-path"
            style={{ position: "absolute", left: 0, top: 0, overflow: "visible", zIndex: 1000000 }}
            width={1}
            height={1}
          >
            <polygon points={lasso.map((p) => `${p[0]},${p[1]}`).join(" ")} vectorEffect="non-scaling-stroke" />
          </svg>
        )}
        {preview && <DrawingView obj={preview as never} selected={false} onPress={noop} />}
      </div>
      {shiftHeld && !locked && (
        <div className="shift-hint">
          Ctrl-click pages to select them across PDFs · Shift: pick images, move locked items, reorder pages
        </div>
      )}
      <canvas
        ref={inkRef}
        className="live-ink"
        style={{ position: "absolute", left: 0, top: 0, transformOrigin: "0 0", pointerEvents: "none" }}
      />
    </div>
  );
}
