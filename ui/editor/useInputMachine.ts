// The canvas's input machine at work: the context each step reads and the
// effects it answers, carried out on the page (selection, marquee and lasso,
// live ink, the eraser, strokes, shapes and arrows, text windows, the camera,
// the context menu).

import { useCallback, useRef, type Dispatch, type RefObject, type SetStateAction } from "react";
import type { EditorCore } from "./editorCore";
import { previewObject } from "./EditorParts";
import { eraserPass } from "./geometry/eraser";
import { finishArrow, finishShape, finishStroke } from "./geometry/finish";
import { foldAt } from "./geometry/folds";
import { lassoPolygon } from "./geometry/lasso";
import type { Pt, Rect } from "./geometry/points";
import { step } from "./input/machine";
import type { Effect, InputContext, InputEvent } from "./input/types";
import { liveInkDraft } from "./liveDraft";
import { drawLiveInk } from "./liveInk";
import type { CanvasObject } from "./model";
import { applyLasso, hitAt, lassoSelection, marqueeHits } from "./selection";
import { addObject, drawingFrom, newTextWindow } from "./tools/operations";

/** What the machine's effects show on the page besides the note. */
export interface MachineView {
  inkRef: RefObject<HTMLCanvasElement | null>;
  setRing: Dispatch<SetStateAction<boolean>>;
  setMarquee: Dispatch<SetStateAction<Rect | null>>;
  setLasso: Dispatch<SetStateAction<Pt[] | null>>;
  setPreview: Dispatch<SetStateAction<CanvasObject | null>>;
  /** The text window that takes the caret on mount. */
  setTyping: Dispatch<SetStateAction<string | null>>;
  openMenu(client: [number, number]): void;
}

export function useInputMachine(core: EditorCore, view: MachineView) {
  const { propsRef, objectsRef, selRef, wrapRef, live, input, settings, timers, heights, locked, clock } = core;
  const { update, setSelection, applyLive, commit } = core;
  const { inkRef, setRing, setMarquee, setLasso, setPreview, setTyping } = view;
  // The menu is built anew with each render; a step opens the latest one.
  const openMenu = useRef(view.openMenu);
  openMenu.current = view.openMenu;
  const pendingErase = useRef<CanvasObject[] | null>(null);
  const erased = useRef(new Set<number>());
  const dispatchRef = useRef<(ev: InputEvent) => void>(() => undefined);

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
  }, [heights, live, locked, objectsRef, propsRef, selRef, settings]);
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
    [heights, objectsRef, propsRef, setSelection, setTyping, update],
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
            clock.setTimeout(() => dispatchRef.current({ type: "timer", name: e.name, time: clock.now() }), e.delay);
            break;
          case "openMenu":
            openMenu.current(e.client);
            break;
        }
      }
    },
    [
      applyLive,
      clock,
      commit,
      createText,
      heights,
      inkRef,
      input,
      live,
      objectsRef,
      propsRef,
      selRef,
      setLasso,
      setMarquee,
      setPreview,
      setRing,
      setSelection,
      timers,
      update,
      wrapRef,
    ],
  );

  const dispatch = useCallback(
    (ev: InputEvent, native?: PointerEvent) => {
      const r = step(input.current, ev, context());
      input.current = r.state;
      run(r.effects, native);
      return r.effects;
    },
    [context, input, run],
  );
  dispatchRef.current = dispatch;

  return { dispatch, createText };
}
