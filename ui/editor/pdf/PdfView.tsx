// A PDF object's pages on the canvas, rendered by pdf.js: only pages in (or
// one page height around) the view, off screen first and copied in at once,
// canvases hidden until ready. Over each page lie the page label, a
// transparent text layer, buttons over its pictures and the masks of custom
// numbering. Presses choose pages, drag one to reorder or drop it out, and
// start moves and resizes; the editor runs the operations (the callbacks).

import { useEffect, useRef, useState, type CSSProperties } from "react";
import { boxesSize, pdfBoxes, pageBoxes, type PageBox } from "../geometry/pdfLayout";
import type { Rect } from "../geometry/points";
import type { PdfObject } from "../model";
import { detectMasks } from "./detect";
import { openDocument, pdfFetchStats } from "./documents";
import {
  cropRect,
  pictureBoxes,
  placeRun,
  unmaskedRuns,
  type FontStyle,
  type PictureBox,
  type PlacedRun,
  type TextItemLike,
} from "./layers";
import { boxesWithout, customNumbering, insertionIndex, masksOf, reorderPages, type PdfMask } from "./pageOps";
import { resolutionFactor } from "./resolution";

export const PDF_FAILED = "Couldn\u2019t read this PDF";

/** What the element asks of the editor; the static renderer passes none. */
export interface PdfCalls {
  choose(pages: number[], toggle: boolean, keep: boolean): void;
  move(e: PointerEvent): void;
  resize(e: PointerEvent): void;
  reorder(pages: number[], aspects: number[]): void;
  dropOne(page: number): void;
  setMasks(masks: PdfMask[] | null, mode?: "default" | "custom"): void;
}

export interface PdfViewProps {
  obj: PdfObject;
  size: number;
  zoom: number;
  view?: Rect | null;
  active?: boolean;
  stamp?: boolean;
  mediaBase?: string;
  /** File page numbers chosen in this object. */
  chosen?: readonly number[];
  editable?: boolean;
  /** Presses on pages are the element's (the select tool); else they pass on. */
  pressable?: boolean;
  calls?: PdfCalls;
  /** The object's page boxes (pdfBoxes) when the caller has them already. */
  boxes?: readonly PageBox[];
}

/** Indexes of the pages to render for a view (all without one). */
export function visiblePages(obj: Pick<PdfObject, "x" | "y">, boxes: readonly PageBox[], view?: Rect | null): number[] {
  if (!view) return boxes.map((_, i) => i);
  if (view.w <= 0 || view.h <= 0) return boxes.length ? [0] : [];
  const tallest = boxes.reduce((m, b) => Math.max(m, b.h), 0);
  const top = view.y - tallest,
    bottom = view.y + view.h + tallest;
  return boxes.flatMap((b, i) => {
    const x = obj.x + b.x,
      y = obj.y + b.y;
    return x < view.x + view.w && x + b.w > view.x && y < bottom && y + b.h > top ? [i] : [];
  });
}

interface Layers {
  runs: PlacedRun[];
  pics: PictureBox[];
}

interface PageDrag {
  index: number;
  pointerId: number;
  start: [number, number];
  /** Grab point inside the page, in object units. */
  grab: [number, number];
  active: boolean;
  /** Pointer in object units. */
  at: [number, number];
  to: number;
}

let pickedCount = 0;
/** True while some element holds a picked picture (Ctrl+C copies it, not objects). */
export function pictureIsPicked(): boolean {
  return pickedCount > 0;
}

function useShiftHeld(): boolean {
  const [held, setHeld] = useState(false);
  useEffect(() => {
    const key = (e: KeyboardEvent) => {
      if (e.key === "Shift") setHeld(e.type === "keydown");
    };
    const blur = () => setHeld(false);
    window.addEventListener("keydown", key, true);
    window.addEventListener("keyup", key, true);
    window.addEventListener("blur", blur);
    return () => {
      window.removeEventListener("keydown", key, true);
      window.removeEventListener("keyup", key, true);
      window.removeEventListener("blur", blur);
    };
  }, []);
  return held;
}

export function PdfView({
  obj,
  size,
  zoom,
  view,
  active,
  stamp,
  mediaBase,
  chosen,
  editable = true,
  pressable = false,
  calls,
  boxes: given,
}: PdfViewProps) {
  const [failed, setFailed] = useState(false);
  const [layers, setLayers] = useState<Map<number, Layers>>(() => new Map());
  const [picked, setPicked] = useState<{ index: number; pic: number } | null>(null);
  const [drag, setDrag] = useState<PageDrag | null>(null);
  const shift = useShiftHeld();
  const canvases = useRef(new Map<number, HTMLCanvasElement>());
  const rootRef = useRef<HTMLDivElement>(null);
  const detected = useRef<string | null>(null);
  const wasCustom = useRef<boolean | null>(null);
  const live = useRef({ obj, zoom, calls, chosen, pressable, editable, layers, drag, shift });
  live.current = { obj, zoom, calls, chosen, pressable, editable, layers, drag, shift };
  const boxes = given ?? pdfBoxes(obj);
  const shown = obj.pending ? [] : visiblePages(obj, boxes, view);
  const shownKey = shown.join(",");
  const pagesKey = obj.pages.join(",");
  const s = boxesSize(boxes, obj.pageWidth);
  const custom = customNumbering(obj);
  const masks = custom ? masksOf(obj) : [];

  useEffect(() => {
    setFailed(false);
    if (stamp || obj.pending) return;
    let cancelled = false;
    const tasks: { cancel(): void }[] = [];
    openDocument(obj.media, size, mediaBase).then(
      async (doc) => {
        for (const i of shown) {
          if (cancelled) return;
          const number = obj.pages[i];
          const target = canvases.current.get(i);
          if (!target) continue;
          let page;
          try {
            page = await doc.getPage(number);
            const base = page.getViewport({ scale: 1 });
            const cssScale = boxes[i].w / base.width;
            const f = resolutionFactor(base.width, base.height, cssScale, zoom, window.devicePixelRatio || 1);
            const viewport = page.getViewport({ scale: cssScale * f });
            const off = document.createElement("canvas");
            off.width = Math.max(1, Math.ceil(viewport.width));
            off.height = Math.max(1, Math.ceil(viewport.height));
            const task = page.render({ canvas: off, viewport, recordImages: true });
            tasks.push(task);
            await task.promise;
            if (cancelled) return;
            target.width = off.width;
            target.height = off.height;
            target.getContext("2d")?.drawImage(off, 0, 0);
            target.classList.add("ready");
            // pdf.js keeps the picture corners on the page (fractions of it) after its first recorded render.
            const coords =
              (page as unknown as { imageCoordinates?: ArrayLike<number> | null }).imageCoordinates ??
              (task as unknown as { imageCoordinates?: ArrayLike<number> | null }).imageCoordinates;
            const pics = pictureBoxes(coords, boxes[i].w, boxes[i].h);
            setLayers((m) => new Map(m).set(i, { runs: m.get(i)?.runs ?? [], pics }));
          } catch (e) {
            if (!cancelled) console.error(`Failed to render PDF page ${number}`, e);
            continue;
          }
          try {
            const vp = page.getViewport({ scale: boxes[i].w / page.getViewport({ scale: 1 }).width });
            const content = await page.getTextContent();
            if (cancelled) return;
            const styles = content.styles as Record<string, FontStyle>;
            const runs = (content.items as TextItemLike[]).flatMap(
              (it) => placeRun(it, styles[it.fontName ?? ""], vp.transform, vp.scale) ?? [],
            );
            setLayers((m) => new Map(m).set(i, { pics: m.get(i)?.pics ?? [], runs }));
          } catch (e) {
            if (!cancelled) console.error(`Failed to read text on PDF page ${number}`, e);
          }
        }
      },
      () => {
        if (!cancelled) setFailed(true);
      },
    );
    return () => {
      cancelled = true;
      for (const t of tasks) t.cancel();
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the pages, layout and sizes are all in these keys
  }, [obj.media, obj.pending, size, obj.pageWidth, obj.layout, obj.gap, pagesKey, shownKey, zoom, stamp, mediaBase]);

  // Page layers belong to one layout; a change starts them afresh.
  useEffect(() => setLayers(new Map()), [obj.media, obj.pageWidth, obj.layout, obj.gap, pagesKey]);

  // Page-number detection: 400 ms after the element first shows an object
  // with custom numbering and no masks, and whenever custom numbering is
  // switched on.
  const maskCount = masksOf(obj).length;
  const hasCalls = !!calls;
  useEffect(() => {
    const was = wasCustom.current;
    wasCustom.current = custom;
    if (stamp || obj.pending || !editable || !custom || !(size > 0) || obj.pages.length < 2 || !hasCalls) return;
    const switched = was === false;
    if (!switched && (detected.current === obj.id || maskCount > 0)) return;
    let cancelled = false;
    const timer = window.setTimeout(
      () => {
        detected.current = obj.id;
        const began = performance.now();
        openDocument(obj.media, size, mediaBase)
          .then((doc) => detectMasks(doc, live.current.obj, (i) => canvases.current.get(i)))
          .then(
            (found) => {
              pdfFetchStats.detectMs.push(performance.now() - began);
              if (!cancelled && found.length) live.current.calls?.setMasks(found, "custom");
            },
            (e) => console.error("page number detection failed", e),
          );
      },
      switched ? 0 : 400,
    );
    return () => {
      cancelled = true;
      window.clearTimeout(timer);
    };
    // The object's identity changes with every edit; these are what matter.
  }, [custom, obj.id, obj.media, obj.pending, obj.pages.length, size, stamp, editable, hasCalls, maskCount, mediaBase]);

  // A picked picture: Ctrl+C copies it as PNG; a press elsewhere drops it.
  useEffect(() => {
    if (!picked) return;
    pickedCount++;
    const key = (e: KeyboardEvent) => {
      if (!(e.ctrlKey || e.metaKey) || e.key.toLowerCase() !== "c") return;
      if ((document.getSelection()?.toString() ?? "").trim()) return;
      const canvas = canvases.current.get(picked.index);
      const pic = live.current.layers.get(picked.index)?.pics[picked.pic];
      const box = pdfBoxes(live.current.obj)[picked.index];
      const crop = canvas && pic && box ? cropRect(pic, box, canvas.width, canvas.height) : null;
      if (!crop || !canvas) return;
      e.preventDefault();
      e.stopImmediatePropagation();
      copyPicture(canvas, crop);
    };
    const down = (e: PointerEvent) => {
      if (e.target instanceof Element && e.target.closest(".pdf-img")) return;
      setPicked(null);
    };
    window.addEventListener("keydown", key, true);
    window.addEventListener("pointerdown", down, true);
    return () => {
      pickedCount--;
      window.removeEventListener("keydown", key, true);
      window.removeEventListener("pointerdown", down, true);
    };
  }, [picked]);

  // Presses on pages, before the canvas sees them.
  useEffect(() => {
    const root = rootRef.current;
    if (!root) return;
    const down = (e: PointerEvent) => {
      const l = live.current;
      const el = e.target instanceof Element ? e.target : null;
      if (e.button !== 0 || !el) return;
      if (el.closest(".pdf-img")) {
        // The picture button's own click picks it; nothing else happens.
        e.stopPropagation();
        return;
      }
      if (!l.pressable || !l.editable || !l.calls) return;
      if (el.closest(".pdf-resize")) {
        e.stopPropagation();
        e.preventDefault();
        l.calls.resize(e);
        return;
      }
      const pageEl = el.closest<HTMLElement>(".pdf-page");
      if (!pageEl) return;
      const o = l.obj;
      const shiftOn = e.shiftKey || l.shift;
      if (o.locked && !shiftOn) return;
      const i = Number(pageEl.dataset.index);
      const page = o.pages[i];
      const ctrl = e.ctrlKey || e.metaKey;
      if ((ctrl && !l.drag) || (shiftOn && o.pages.length === 1)) {
        e.stopPropagation();
        e.preventDefault();
        l.calls.choose([page], true, false);
        return;
      }
      if (shiftOn) {
        e.stopPropagation();
        e.preventDefault();
        l.calls.choose(ctrl ? [...new Set([...(l.chosen ?? []), page])] : [page], false, ctrl);
        const r = root.getBoundingClientRect();
        const at: [number, number] = [(e.clientX - r.left) / (l.zoom || 1), (e.clientY - r.top) / (l.zoom || 1)];
        const b = pdfBoxes(o)[i];
        setDrag({
          index: i,
          pointerId: e.pointerId,
          start: [e.clientX, e.clientY],
          grab: [at[0] - b.x, at[1] - b.y],
          active: false,
          at,
          to: i,
        });
        return;
      }
      if (el.closest(".pdf-text")) {
        // Text selection proceeds; the object does not move.
        e.stopPropagation();
        return;
      }
      l.calls.choose([page], false, false);
      l.calls.move(e);
    };
    root.addEventListener("pointerdown", down);
    return () => root.removeEventListener("pointerdown", down);
  }, []);

  // The page drag's window listeners live while it does.
  const dragging = drag !== null;
  useEffect(() => {
    if (!dragging) return;
    const where = (e: PointerEvent): [number, number] => {
      const r = rootRef.current!.getBoundingClientRect();
      const z = live.current.zoom || 1;
      return [(e.clientX - r.left) / z, (e.clientY - r.top) / z];
    };
    const move = (e: PointerEvent) => {
      const d = live.current.drag;
      if (!d || e.pointerId !== d.pointerId) return;
      const active = d.active || Math.hypot(e.clientX - d.start[0], e.clientY - d.start[1]) >= 4;
      if (!active) return;
      const at = where(e);
      const o = live.current.obj;
      setDrag({ ...d, active, at, to: insertionIndex(o.layout, boxesWithout(o, d.index), at[0], at[1]) });
    };
    const up = (e: PointerEvent) => {
      const d = live.current.drag;
      if (!d || e.pointerId !== d.pointerId) return;
      setDrag(null);
      if (!d.active || e.type === "pointercancel") return;
      const o = live.current.obj;
      const r = rootRef.current!.getBoundingClientRect();
      const inside = e.clientX >= r.left && e.clientX <= r.right && e.clientY >= r.top && e.clientY <= r.bottom;
      if (!inside) return live.current.calls?.dropOne(o.pages[d.index]);
      const next = reorderPages(o, d.index, d.to);
      if (next.pages.join(",") !== o.pages.join(",")) live.current.calls?.reorder(next.pages, next.aspects);
    };
    const key = (e: KeyboardEvent) => {
      if (e.key === "Escape") setDrag(null);
    };
    window.addEventListener("pointermove", move, true);
    window.addEventListener("pointerup", up, true);
    window.addEventListener("pointercancel", up, true);
    window.addEventListener("keydown", key, true);
    return () => {
      window.removeEventListener("pointermove", move, true);
      window.removeEventListener("pointerup", up, true);
      window.removeEventListener("pointercancel", up, true);
      window.removeEventListener("keydown", key, true);
    };
  }, [dragging]);

  // During an active drag the others are laid out in the new order.
  let placed: readonly PageBox[] = boxes;
  if (drag?.active) {
    const order = reorderPages(obj, drag.index, drag.to);
    const pos = obj.pages.map((_, i) => i).filter((i) => i !== drag.index);
    pos.splice(drag.to, 0, drag.index);
    const laid = pageBoxes(order.pages, order.aspects, obj.layout, obj.pageWidth, obj.gap ?? 14);
    placed = boxes.map((_, i) => laid[pos.indexOf(i)]);
  }

  const cls = [
    "pdf-obj",
    active ? "active" : "",
    drag?.active ? "reordering" : "",
    obj.pending ? "is-ghost" : "",
    obj.locked ? "locked" : "",
    shift ? "shift" : "",
    stamp ? "stamped" : "",
  ]
    .filter(Boolean)
    .join(" ");
  const chosenSet = new Set(chosen ?? []);
  return (
    <div
      ref={rootRef}
      className={cls}
      data-oid={obj.id}
      style={{
        position: "absolute",
        left: obj.x,
        top: obj.y,
        width: Math.max(s.w, obj.pageWidth),
        height: Math.max(s.h, 40),
        zIndex: 1,
      }}
    >
      {failed ? (
        <div className="pdf-failed">{PDF_FAILED}</div>
      ) : (
        shown.map((i) => {
          const b = placed[i];
          const lifted = drag?.active && drag.index === i;
          const stampAttrs = stamp
            ? {
                "data-stamp": `${obj.media}|${obj.pages[i]}`,
                "data-slot": [obj.x + boxes[i].x, obj.y + boxes[i].y, boxes[i].w, boxes[i].h].join(","),
              }
            : {};
          const style: CSSProperties = {
            position: "absolute",
            left: 0,
            top: 0,
            width: b.w,
            height: b.h,
            transform: lifted
              ? `translate(${drag.at[0] - drag.grab[0]}px, ${drag.at[1] - drag.grab[1]}px) scale(1.04)`
              : `translate(${b.x}px, ${b.y}px)`,
            zIndex: lifted ? 6 : undefined,
            transition: drag?.active && !lifted ? "transform 150ms ease" : undefined,
          };
          const pageMasks = masks.filter((m) => m.page === obj.pages[i]);
          const layer = layers.get(i);
          const pageCls = [
            "pdf-page",
            chosenSet.has(obj.pages[i]) ? "chosen" : "",
            lifted ? "pdf-lift" : "",
            stamp ? "pdf-stamp" : "",
          ]
            .filter(Boolean)
            .join(" ");
          return (
            <div key={i} className={pageCls} data-index={i} style={style} {...stampAttrs}>
              <canvas
                className={stamp ? "ready" : undefined}
                ref={(c) => {
                  if (c) canvases.current.set(i, c);
                  else canvases.current.delete(i);
                }}
                style={{ width: "100%", height: "100%" }}
              />
              {custom && !obj.pending && <div className="pdf-num">{`${i + 1} / ${obj.pages.length}`}</div>}
              {layer && layer.runs.length > 0 && (
                <div className="pdf-textlayer">
                  {unmaskedRuns(layer.runs, pageMasks, boxes[i]).map((r, k) => (
                    <span
                      key={k}
                      className="pdf-text"
                      style={{
                        left: r.left,
                        top: r.top,
                        fontSize: r.height,
                        width: r.width,
                        height: r.height,
                        transform: r.angle ? `rotate(${r.angle}deg)` : undefined,
                      }}
                    >
                      {r.text}
                    </span>
                  ))}
                </div>
              )}
              {layer?.pics.map((p, k) => (
                <button
                  key={`img${k}`}
                  type="button"
                  className={`pdf-img${picked?.index === i && picked.pic === k ? " on" : ""}`}
                  title={shift ? "Select image \u2014 Ctrl+C copies it" : "Shift+click to select image"}
                  style={{ left: p.x, top: p.y, width: p.w, height: p.h }}
                  onClick={() => setPicked({ index: i, pic: k })}
                />
              ))}
              {pageMasks.map((m, k) => (
                <div
                  key={`m${k}`}
                  className="pdf-mask"
                  style={{
                    left: `${m.x * 100}%`,
                    top: `${m.y * 100}%`,
                    width: `${m.w * 100}%`,
                    height: `${m.h * 100}%`,
                    background: m.color,
                  }}
                />
              ))}
            </div>
          );
        })
      )}
      {active && editable && calls && !failed && <div className="pdf-resize" title="Resize every page" />}
    </div>
  );
}

function copyPicture(canvas: HTMLCanvasElement, crop: { sx: number; sy: number; sw: number; sh: number }): void {
  const out = document.createElement("canvas");
  out.width = crop.sw;
  out.height = crop.sh;
  out.getContext("2d")?.drawImage(canvas, crop.sx, crop.sy, crop.sw, crop.sh, 0, 0, crop.sw, crop.sh);
  const blob = new Promise<Blob>((resolve, reject) =>
    out.toBlob((b) => (b ? resolve(b) : reject(new Error("no PNG"))), "image/png"),
  );
  try {
    // A refusal (no permission, no clipboard) is ignored.
    navigator.clipboard?.write([new ClipboardItem({ "image/png": blob })]).catch(() => {});
  } catch {
    // ClipboardItem missing: nothing to copy with.
  }
}
