// A PDF object's pages on the canvas, rendered by pdf.js: only pages in (or
// one page height around) the view, off screen first and copied in at once,
// canvases hidden until ready. The page operations and menus of the object
// are not here yet; the element shows and positions the pages.

import { useEffect, useRef, useState } from "react";
import { pdfBoxes, pdfSize, type PageBox } from "../geometry/pdfLayout";
import type { Rect } from "../geometry/points";
import type { PdfObject } from "../model";
import { openDocument } from "./documents";
import { resolutionFactor } from "./resolution";

export const PDF_FAILED = "Couldn\u2019t read this PDF";

export interface PdfViewProps {
  obj: PdfObject;
  size: number;
  zoom: number;
  view?: Rect | null;
  active?: boolean;
  stamp?: boolean;
  mediaBase?: string;
}

/** Indexes of the pages to render for a view (all without one). */
export function visiblePages(obj: Pick<PdfObject, "x" | "y">, boxes: readonly PageBox[], view?: Rect | null): number[] {
  if (!view) return boxes.map((_, i) => i);
  if (view.w <= 0 || view.h <= 0) return boxes.length ? [0] : [];
  const tallest = boxes.reduce((m, b) => Math.max(m, b.h), 0);
  const top = view.y - tallest, bottom = view.y + view.h + tallest;
  return boxes.flatMap((b, i) => {
    const x = obj.x + b.x, y = obj.y + b.y;
    return x < view.x + view.w && x + b.w > view.x && y < bottom && y + b.h > top ? [i] : [];
  });
}

export function PdfView({ obj, size, zoom, view, active, stamp, mediaBase }: PdfViewProps) {
  const [failed, setFailed] = useState(false);
  const canvases = useRef(new Map<number, HTMLCanvasElement>());
  const boxes = pdfBoxes(obj);
  const shown = obj.pending ? [] : visiblePages(obj, boxes, view);
  const shownKey = shown.join(",");
  const s = pdfSize(obj);

  useEffect(() => {
    setFailed(false);
    if (stamp || obj.pending) return;
    let cancelled = false;
    const tasks: { cancel(): void }[] = [];
    openDocument(obj.media, size, mediaBase).then(async (doc) => {
      for (const i of shown) {
        if (cancelled) return;
        const number = obj.pages[i];
        const target = canvases.current.get(i);
        if (!target) continue;
        try {
          const page = await doc.getPage(number);
          const base = page.getViewport({ scale: 1 });
          const cssScale = boxes[i].w / base.width;
          const f = resolutionFactor(base.width, base.height, cssScale, zoom, window.devicePixelRatio || 1);
          const viewport = page.getViewport({ scale: cssScale * f });
          const off = document.createElement("canvas");
          off.width = Math.max(1, Math.ceil(viewport.width));
          off.height = Math.max(1, Math.ceil(viewport.height));
          const task = page.render({ canvas: off, viewport });
          tasks.push(task);
          await task.promise;
          if (cancelled) return;
          target.width = off.width;
          target.height = off.height;
          target.getContext("2d")?.drawImage(off, 0, 0);
          target.classList.add("ready");
        } catch (e) {
          if (!cancelled) console.error(`Failed to render PDF page ${number}`, e);
        }
      }
    }, () => {
      if (!cancelled) setFailed(true);
    });
    return () => {
      cancelled = true;
      for (const t of tasks) t.cancel();
    };
    // The pages, layout and sizes are all in these keys.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [obj.media, obj.pending, size, obj.pageWidth, obj.layout, obj.gap, obj.pages.join(","), shownKey, zoom, stamp, mediaBase]);

  const cls = ["pdf-obj", active ? "active" : "", obj.pending ? "is-ghost" : "", obj.locked ? "locked" : ""].filter(Boolean).join(" ");
  return (
    <div className={cls} data-oid={obj.id} style={{ position: "absolute", left: obj.x, top: obj.y, width: Math.max(s.w, obj.pageWidth), height: Math.max(s.h, 40), zIndex: 1 }}>
      {failed ? (
        <div className="pdf-failed">{PDF_FAILED}</div>
      ) : (
        shown.map((i) => {
          const b = boxes[i];
          const stampAttrs = stamp ? { "data-stamp": `${obj.media}|${obj.pages[i]}`, "data-slot": [obj.x + b.x, obj.y + b.y, b.w, b.h].join(",") } : {};
          return (
            <div key={i} className={`pdf-page${stamp ? " pdf-stamp" : ""}`} style={{ position: "absolute", left: 0, top: 0, width: b.w, height: b.h, transform: `translate(${b.x}px, ${b.y}px)` }} {...stampAttrs}>
              <canvas
                className={stamp ? "ready" : undefined}
                ref={(c) => { if (c) canvases.current.set(i, c); else canvases.current.delete(i); }}
                style={{ width: "100%", height: "100%" }}
              />
            </div>
          );
        })
      )}
    </div>
  );
}
