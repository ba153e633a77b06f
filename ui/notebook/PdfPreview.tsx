// The note cut into the pages an export will produce. The active page hosts
// the live editor with a locked view, the others the static renderer; the
// chip at the top zooms, and leaving returns the canvas to the region that
// was in the middle of the scroll area.

import {
  forwardRef,
  useCallback,
  useEffect,
  useImperativeHandle,
  useLayoutEffect,
  useRef,
  useState,
  type ReactNode,
} from "react";
import type { NotePayload } from "../app/api";
import { LazyStaticPage } from "../editor/static/StaticNote";
import type { Slot } from "../editor/static/clip";
import {
  clampPreviewZoom,
  contentArea,
  MARGIN,
  nearestPage,
  offsetInPage,
  PAGE_GAP,
  worldAtPageOffset,
  zoomLarger,
  zoomSmaller,
  type PreviewPage,
  type Sheet,
} from "./preview";

export interface PreviewState {
  pages: PreviewPage[];
  active: number;
  /** Scroll so this fraction of the active page's region sits in the middle. */
  scrollTo: { page: number; fraction: number } | null;
  /** The canvas zoom when the preview opened. */
  canvasZoom: number | null;
}

export interface PdfPreviewHandle {
  /** The world point at the middle of the scroll area, or null. */
  middlePoint(): { x: number; y: number } | null;
}

export interface PdfPreviewProps {
  note: NotePayload;
  sheet: Sheet;
  state: PreviewState;
  onActive(index: number): void;
  onScrolled(): void;
  landscape: boolean;
  onLandscape(): void;
  onRefresh(): void;
  onExit(): void;
  /** The live editor for one page, locked at the given camera. */
  renderEditor(page: PreviewPage, camera: { x: number; y: number; z: number }): ReactNode;
}

const STEP_WHEEL = 36;

export const PdfPreview = forwardRef<PdfPreviewHandle, PdfPreviewProps>(function PdfPreview(p, ref) {
  const [zoom, setZoomState] = useState(1);
  const scroller = useRef<HTMLDivElement>(null);
  const anchor = useRef<{ page: number; fx: number; fy: number; ax: number; ay: number } | null>(null);
  const wheelSum = useRef(0);
  const { pages } = p.state;
  const stride = (p.sheet.h + PAGE_GAP) * zoom;
  const pageTop = (i: number) => i * stride;

  useImperativeHandle(ref, () => ({
    middlePoint() {
      const el = scroller.current;
      if (!el || pages.length === 0) return null;
      const middle = el.scrollTop + el.clientHeight / 2;
      const tops = pages.map((_, i) => pageTop(i));
      const heights = pages.map(() => p.sheet.h * zoom);
      const i = nearestPage(tops, heights, middle);
      return worldAtPageOffset(pages[i], middle - tops[i], zoom, p.sheet);
    },
  }));

  // Opening: the remembered point goes to the vertical middle.
  useLayoutEffect(() => {
    const target = p.state.scrollTo;
    const el = scroller.current;
    if (!target || !el || !pages[target.page]) return;
    const y = pageTop(target.page) + offsetInPage(pages[target.page], target.fraction, zoom);
    el.scrollTop = Math.max(0, y - el.clientHeight / 2);
    p.onScrolled();
    // eslint-disable-next-line react-hooks/exhaustive-deps -- runs when a new target is set
  }, [p.state.scrollTo]);

  // After a zoom, the anchored point goes back under the anchor.
  useLayoutEffect(() => {
    const a = anchor.current;
    const el = scroller.current;
    if (!a || !el) return;
    anchor.current = null;
    const left = a.fx * p.sheet.w * zoom + pageLeft(el) - a.ax;
    const top = pageTop(a.page) + a.fy * p.sheet.h * zoom - a.ay;
    el.scrollLeft = Math.max(0, left);
    el.scrollTop = Math.max(0, top);
    // eslint-disable-next-line react-hooks/exhaustive-deps -- a zoom sets the anchor; only the zoom's change moves back to it
  }, [zoom]);

  function pageLeft(el: HTMLElement): number {
    return Math.max(0, (el.scrollWidth - p.sheet.w * zoom) / 2);
  }

  const setZoom = useCallback(
    (next: number, at?: { x: number; y: number }) => {
      const z = clampPreviewZoom(next);
      if (Math.abs(z - zoom) < 0.0005) return;
      const el = scroller.current;
      if (el && pages.length > 0) {
        const ax = at ? at.x : el.clientWidth / 2;
        const ay = at ? at.y : el.clientHeight / 2;
        const px = el.scrollLeft + ax;
        const py = el.scrollTop + ay;
        let best = 0;
        let bestD = Infinity;
        const left = pageLeft(el);
        pages.forEach((_, i) => {
          const top = pageTop(i);
          const dx = px < left ? left - px : px > left + p.sheet.w * zoom ? px - left - p.sheet.w * zoom : 0;
          const dy = py < top ? top - py : py > top + p.sheet.h * zoom ? py - top - p.sheet.h * zoom : 0;
          if (dx + dy < bestD) {
            bestD = dx + dy;
            best = i;
          }
        });
        anchor.current = {
          page: best,
          fx: (px - left) / (p.sheet.w * zoom),
          fy: (py - pageTop(best)) / (p.sheet.h * zoom),
          ax,
          ay,
        };
      }
      setZoomState(z);
    },
    // eslint-disable-next-line react-hooks/exhaustive-deps -- pageLeft and pageTop follow the zoom, pages and sheet
    [zoom, pages, p.sheet],
  );

  useEffect(() => {
    const el = scroller.current;
    if (!el) return;
    const onWheel = (e: WheelEvent) => {
      if (!e.ctrlKey) return;
      e.preventDefault();
      wheelSum.current += e.deltaY + e.deltaX;
      if (Math.abs(wheelSum.current) < STEP_WHEEL) return;
      const smaller = wheelSum.current > 0;
      wheelSum.current = 0;
      const percent = Math.round(zoom * 100);
      const r = el.getBoundingClientRect();
      setZoom((smaller ? zoomSmaller(percent) : zoomLarger(percent)) / 100, {
        x: e.clientX - r.left,
        y: e.clientY - r.top,
      });
    };
    const onKey = (e: KeyboardEvent) => {
      const t = e.target as HTMLElement | null;
      if (
        (e.ctrlKey || e.metaKey) &&
        (e.key === "0" || e.code === "Digit0") &&
        !t?.closest("input, textarea, [contenteditable='true']")
      ) {
        e.preventDefault();
        e.stopPropagation();
        setZoom(1);
      }
    };
    el.addEventListener("wheel", onWheel, { passive: false });
    window.addEventListener("keydown", onKey, true);
    return () => {
      el.removeEventListener("wheel", onWheel);
      window.removeEventListener("keydown", onKey, true);
    };
  }, [zoom, setZoom]);

  const percent = Math.round(zoom * 100);
  const area = contentArea(p.sheet);
  return (
    <div className="pdf-preview">
      <div className="pdf-chip">
        <span className="pdf-chip-title">PDF Preview — pages locked</span>
        <button type="button" title="Smaller (next 10%)" onClick={() => setZoom(zoomSmaller(percent) / 100)}>
          −
        </button>
        <input
          type="range"
          aria-label="Preview zoom"
          min={40}
          max={1000}
          value={percent}
          onChange={(e) => setZoom(Number(e.target.value) / 100)}
        />
        <button type="button" title="Larger (next 10%)" onClick={() => setZoom(zoomLarger(percent) / 100)}>
          +
        </button>
        <button type="button" className="pdf-zoom" title="Reset zoom (Ctrl+0)" onClick={() => setZoom(1)}>
          {percent}%
        </button>
        <button
          type="button"
          className={p.landscape ? "on" : ""}
          aria-pressed={p.landscape}
          title="Export this note on landscape pages. PDF pages and slides stay whole."
          onClick={p.onLandscape}
        >
          Landscape
        </button>
        <button type="button" onClick={p.onRefresh}>
          Refresh
        </button>
        <button type="button" className="pdf-exit" onClick={p.onExit}>
          Exit
        </button>
      </div>
      <div className="pdf-scroll" ref={scroller}>
        <div className="pdf-pages" style={{ width: p.sheet.w * zoom, height: pages.length * stride }}>
          {pages.map((page, i) => {
            const regionW = page.clip ? page.w * page.scale : area.w;
            const regionH = page.clip ? page.h * page.scale : area.h - page.titleBlock;
            const view = page.clip
              ? { x: page.x, y: page.y, w: page.w, h: page.h }
              : {
                  x: page.x,
                  y: page.y,
                  w: area.w / page.scale,
                  h: Math.max(1, (area.h - page.titleBlock) / page.scale),
                };
            return (
              <div
                key={i}
                className={i === p.state.active ? "pdf-sheet active" : "pdf-sheet"}
                style={{ top: pageTop(i), width: p.sheet.w * zoom, height: p.sheet.h * zoom }}
              >
                {page.titleBlock ? (
                  <div
                    className="pdf-title"
                    style={{
                      left: MARGIN * zoom,
                      top: MARGIN * zoom,
                      height: page.titleBlock * zoom,
                      fontSize: `${15 * zoom}pt`,
                    }}
                  >
                    {page.title}
                  </div>
                ) : null}
                <div
                  className="pdf-region"
                  style={{
                    left: (MARGIN + page.ox) * zoom,
                    top: (MARGIN + page.titleBlock + page.oy) * zoom,
                    width: regionW * zoom,
                    height: regionH * zoom,
                  }}
                >
                  {i === p.state.active ? (
                    p.renderEditor(page, {
                      x: -page.x * page.scale * zoom,
                      y: -page.y * page.scale * zoom,
                      z: page.scale * zoom,
                    })
                  ) : (
                    <LazyStaticPage
                      note={p.note}
                      view={view}
                      scale={page.scale * zoom}
                      originX={page.x}
                      originY={page.y}
                      only={page.only ? { ids: page.only.ids, slots: page.only.slots as Slot[] } : null}
                      onActivate={() => p.onActive(i)}
                    />
                  )}
                </div>
                <div className="pdf-number" style={{ bottom: 14 * zoom, fontSize: 11 * zoom }}>
                  {`${i + 1} / ${pages.length}`}
                </div>
              </div>
            );
          })}
        </div>
      </div>
    </div>
  );
});
