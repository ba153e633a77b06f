// The analyze overlay: mark a rectangle of the window, usually part of a note,
// and ask a chat assistant to explain, solve or verify it, or ask about it.
// In area-selection mode it gives a card a new area instead.

import { useEffect, useRef, useState, useSyncExternalStore } from "react";
import type { AreaSelectOverlayProps, CaptureOverlayProps, QuickCard } from "../app/screens";
import { analyzeCapture } from "./capture/areaCapture";
import type { CardSeed, NoteArea, Rect } from "./cardLogic";
import type { CanvasView } from "./canvasViews";
import {
  areaOfRect,
  areaOnScreen,
  clipOf,
  currentSelection,
  intersect,
  onViewChange,
  viewAt,
} from "./capture/registry";
import { edgeScrollStep, normalizeRect, placeBar, type BarSide } from "./overlayGeometry";
import { chosenHost, hostLabel, nextHost, setChosenHost, subscribeHost } from "./runner";
import { ANALYZE_ACTIONS, ANALYZE_ICONS, ANALYZE_LABELS, type AnalyzeAction } from "./studyPrompts";

interface Selection {
  rect: Rect;
  area: NoteArea | null;
}

type Drag = {
  kind: "new" | "move" | string;
  start: { x: number; y: number };
  base: Rect;
  armed: boolean;
  touch: boolean;
  /** The note view under the press; the drag's points are held in its note's coordinates. */
  view: CanvasView | null;
  startArea: NoteArea | null;
  baseArea: NoteArea | null;
  pointer: { x: number; y: number };
};

/** Where a rectangle held as a note area stands now; as it was when held in window coordinates. */
function onScreenNow(area: NoteArea | null, fallback: Rect): Rect {
  return (area && areaOnScreen(area, true)?.rect) || fallback;
}

/** The element under the overlay at a point. */
function elementUnder(overlay: HTMLElement, x: number, y: number): Element | null {
  overlay.style.pointerEvents = "none";
  const under = document.elementFromPoint(x, y);
  overlay.style.pointerEvents = "";
  return under;
}

const winBounds = () => ({ w: window.innerWidth, h: window.innerHeight });

function startingSelection(): Selection | null {
  const area = currentSelection();
  if (!area) return null;
  const on = areaOnScreen(area, true);
  const visible = on ? intersect(on.rect, on.clip) : null;
  if (!on || !visible || visible.w < 24 || visible.h < 24) return null;
  return { rect: on.rect, area: on.view.movable() ? area : areaOfRect(visible) };
}

function Overlay({
  mode,
  onDone,
  onClose,
}: {
  mode: "capture" | "selectArea";
  onDone: (action: AnalyzeAction | "custom" | "select", sel: Selection, visible: Rect) => Promise<void>;
  onClose: () => void;
}) {
  const host = useSyncExternalStore(subscribeHost, chosenHost);
  const [sel, setSel] = useState<Selection | null>(startingSelection);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const drag = useRef<Drag | null>(null);
  const lastSide = useRef<BarSide | null>(null);
  const root = useRef<HTMLDivElement>(null);
  const [, setTick] = useState(0);

  // A selection tied to a note area moves with the note.
  useEffect(
    () =>
      onViewChange(() => {
        setSel((s) => {
          if (!s?.area) return s;
          const on = areaOnScreen(s.area, true);
          return on ? { ...s, rect: on.rect } : s;
        });
        setTick((n) => n + 1);
      }),
    [],
  );

  useEffect(() => {
    document.body.classList.add("analyzing");
    // No context menu while the overlay is open, wherever the press went: a
    // right press handed to the note would otherwise open the page's menu,
    // which takes the pointer and the release with it.
    const noMenu = (e: Event) => e.preventDefault();
    window.addEventListener("contextmenu", noMenu, true);
    return () => {
      window.removeEventListener("contextmenu", noMenu, true);
      document.body.classList.remove("analyzing");
      // Ends a drag's edge scrolling with the overlay.
      drag.current = null;
    };
  }, []);

  const visibleOf = (s: Selection): Rect => {
    const clip = s.area ? areaOnScreen(s.area)?.clip : null;
    const win = { x: 0, y: 0, w: window.innerWidth, h: window.innerHeight };
    return intersect(s.rect, clip ? (intersect(clip, win) ?? win) : win) ?? s.rect;
  };

  const setRect = (rect: Rect, viewed: boolean) => {
    const r = normalizeRect(rect, viewed ? null : winBounds());
    setSel({ rect: r, area: viewed ? areaOfRect(r) : null });
  };

  const run = async (action: AnalyzeAction | "custom" | "select") => {
    if (!sel || sel.rect.w < 24 || sel.rect.h < 24 || busy) return;
    setBusy(true);
    setError(null);
    try {
      await onDone(action, sel, visibleOf(sel));
    } catch (e) {
      setError(e instanceof Error ? e.message : String(e));
      setBusy(false);
    }
  };

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key === "Escape") {
        e.preventDefault();
        e.stopPropagation();
        onClose();
      } else if (e.key === "Enter" && mode === "selectArea") {
        e.preventDefault();
        void run("select");
      } else if (e.key.startsWith("Arrow") && sel && !drag.current && !busy) {
        e.preventDefault();
        const step = e.shiftKey ? 10 : 1;
        const dx = e.key === "ArrowLeft" ? -step : e.key === "ArrowRight" ? step : 0;
        const dy = e.key === "ArrowUp" ? -step : e.key === "ArrowDown" ? step : 0;
        const r = sel.rect;
        setRect(e.altKey ? { ...r, w: r.w + dx, h: r.h + dy } : { ...r, x: r.x + dx, y: r.y + dy }, !!sel.area);
      }
    };
    window.addEventListener("keydown", onKey, true);
    return () => window.removeEventListener("keydown", onKey, true);
  });

  // A middle or right press goes to the page under the overlay as a middle
  // press, so the note's own panning takes it (and the pointer with it).
  const passPress = (e: React.PointerEvent) => {
    e.preventDefault();
    if (drag.current || busy || !root.current) return;
    const under = elementUnder(root.current, e.clientX, e.clientY);
    under?.dispatchEvent(
      new PointerEvent("pointerdown", {
        pointerId: e.pointerId,
        pointerType: e.pointerType,
        isPrimary: e.isPrimary,
        button: 1,
        buttons: 4,
        clientX: e.clientX,
        clientY: e.clientY,
        screenX: e.screenX,
        screenY: e.screenY,
        bubbles: true,
        cancelable: true,
        composed: true,
      }),
    );
  };

  const down = (e: React.PointerEvent) => {
    if (busy) return;
    if (e.button !== 0) {
      passPress(e);
      return;
    }
    const target = e.target as HTMLElement;
    if (target.closest(".analyze-bar, .analyze-hint")) return;
    const edge = target.dataset.edge;
    const inside =
      sel &&
      !edge &&
      e.clientX >= sel.rect.x &&
      e.clientX <= sel.rect.x + sel.rect.w &&
      e.clientY >= sel.rect.y &&
      e.clientY <= sel.rect.y + sel.rect.h;
    const start = { x: e.clientX, y: e.clientY };
    const base = sel?.rect ?? { ...start, w: 0, h: 0 };
    const view = viewAt(start.x, start.y);
    drag.current = {
      kind: edge ?? (inside ? "move" : "new"),
      start,
      base,
      armed: edge !== undefined || !!inside,
      touch: e.pointerType !== "mouse",
      view,
      startArea: view ? areaOfRect({ ...start, w: 0, h: 0 }) : null,
      baseArea: view ? (sel?.area ?? areaOfRect(base)) : null,
      pointer: start,
    };
    root.current?.setPointerCapture?.(e.pointerId);
    if (view) edgeScroll(drag.current);
  };

  // While a drag over a note view nears the view's visible edge, the note
  // scrolls under it each frame and the selection follows the pointer.
  const edgeScroll = (d: Drag) => {
    if (drag.current !== d || !d.view) return;
    if (d.armed && d.view.wrap.isConnected) {
      const { dx, dy } = edgeScrollStep(d.pointer, clipOf(d.view));
      if (dx || dy) {
        d.view.wrap.dispatchEvent(
          new WheelEvent("wheel", {
            deltaX: dx,
            deltaY: dy,
            deltaMode: 0,
            clientX: d.pointer.x,
            clientY: d.pointer.y,
            bubbles: true,
            cancelable: true,
          }),
        );
        follow(d);
      }
    }
    requestAnimationFrame(() => edgeScroll(d));
  };

  const move = (e: React.PointerEvent) => {
    const d = drag.current;
    if (!d) return;
    d.pointer = { x: e.clientX, y: e.clientY };
    if (!d.armed) {
      if (Math.hypot(e.clientX - d.start.x, e.clientY - d.start.y) < (d.touch ? 8 : 4)) return;
      d.armed = true;
    }
    follow(d);
  };

  const follow = (d: Drag) => {
    const start = onScreenNow(d.startArea, { ...d.start, w: 0, h: 0 });
    const base = onScreenNow(d.baseArea, d.base);
    const dx = d.pointer.x - start.x;
    const dy = d.pointer.y - start.y;
    let r: Rect;
    if (d.kind === "new") r = { x: start.x, y: start.y, w: dx, h: dy };
    else if (d.kind === "move") r = { ...base, x: base.x + dx, y: base.y + dy };
    else {
      r = { ...base };
      if (d.kind.includes("e")) r.w += dx;
      if (d.kind.includes("s")) r.h += dy;
      if (d.kind.includes("w")) {
        r.x += dx;
        r.w -= dx;
      }
      if (d.kind.includes("n")) {
        r.y += dy;
        r.h -= dy;
      }
    }
    setRect(r, !!d.view);
  };

  const up = () => {
    drag.current = null;
  };

  // A wheel turn goes to the page under the overlay, so the note scrolls.
  const wheel = (e: React.WheelEvent) => {
    if ((e.target as HTMLElement).closest(".analyze-bar") && !e.ctrlKey) return;
    const el = root.current;
    if (!el) return;
    const under = elementUnder(el, e.clientX, e.clientY);
    if (!under) return;
    const passed = new WheelEvent("wheel", {
      deltaX: e.deltaX,
      deltaY: e.deltaY,
      deltaMode: e.deltaMode,
      clientX: e.clientX,
      clientY: e.clientY,
      ctrlKey: e.ctrlKey,
      shiftKey: e.shiftKey,
      bubbles: true,
      cancelable: true,
    });
    if (under.dispatchEvent(passed) && !e.ctrlKey) {
      let box: HTMLElement | null = under as HTMLElement;
      while (box && !(box.scrollHeight > box.clientHeight && /(auto|scroll)/.test(getComputedStyle(box).overflowY)))
        box = box.parentElement;
      const unit = e.deltaMode === 1 ? 33 : e.deltaMode === 2 ? (box?.clientHeight ?? 0) : 1;
      if (e.shiftKey) box?.scrollBy(e.deltaY * unit, 0);
      else box?.scrollBy(e.deltaX * unit, e.deltaY * unit);
    }
  };

  const visible = sel ? visibleOf(sel) : null;
  const small = visible ? Math.min(visible.w, visible.h) < 90 : true;
  const barW = mode === "capture" ? 420 : 220;
  const bar = visible ? placeBar(visible, barW, winBounds(), null, lastSide.current) : null;
  if (bar) lastSide.current = bar.side === "inside" ? lastSide.current : bar.side;

  return (
    <div
      ref={root}
      className="analyze-overlay"
      onPointerDown={down}
      onPointerMove={move}
      onPointerUp={up}
      onPointerCancel={up}
      onWheel={wheel}
      onContextMenu={(e) => e.preventDefault()}
    >
      {visible ? (
        <div className="analyze-sel" style={{ left: visible.x, top: visible.y, width: visible.w, height: visible.h }}>
          {["n", "s", "e", "w", "nw", "ne", "sw", "se"]
            .filter((g) => !(small && g.length === 1))
            .map((g) => (
              <span key={g} className={`analyze-grip analyze-grip-${g}`} data-edge={g} />
            ))}
        </div>
      ) : (
        <div className="analyze-dim" />
      )}
      {!sel ? (
        <div className="analyze-hint">
          Drag to select an area · Scroll, right-drag or drag to an edge to move the note · Esc to cancel{" "}
          <button type="button" className="btn" onClick={onClose}>
            Cancel
          </button>
        </div>
      ) : null}
      {bar && sel ? (
        <div className="analyze-bar" style={{ left: bar.x, top: bar.y }}>
          {mode === "capture" ? (
            <>
              <button
                type="button"
                className="btn analyze-host"
                title={`${hostLabel(host)} answers. Click or scroll to switch.`}
                onClick={() => setChosenHost(nextHost(host, 1))}
                onWheel={(e) => {
                  e.stopPropagation();
                  setChosenHost(nextHost(host, e.deltaY > 0 ? 1 : -1));
                }}
              >
                {hostLabel(host)}
              </button>
              {ANALYZE_ACTIONS.map((a) => (
                <button key={a} type="button" className="btn" disabled={busy} onClick={() => void run(a)}>
                  {ANALYZE_ICONS[a]} {ANALYZE_LABELS[a]}
                </button>
              ))}
              <button
                type="button"
                className="btn"
                disabled={busy}
                title="Attach this area and write your own question"
                onClick={() => void run("custom")}
              >
                Custom
              </button>
              <button type="button" className="btn" title="Close (Esc)" onClick={onClose}>
                Close
              </button>
            </>
          ) : (
            <>
              <button type="button" className="btn primary" onClick={() => void run("select")}>
                Change area
              </button>
              <button type="button" className="btn" title="Cancel (Esc)" onClick={onClose}>
                Cancel
              </button>
            </>
          )}
          {busy ? <span className="muted">Capturing…</span> : null}
        </div>
      ) : null}
      {error && visible ? (
        <div className="analyze-error" role="alert" style={{ left: visible.x, top: visible.y + visible.h + 54 }}>
          {error}
        </div>
      ) : null}
    </div>
  );
}

export function CaptureOverlay({ onCaptured, onClose }: CaptureOverlayProps) {
  return (
    <Overlay
      mode="capture"
      onClose={onClose}
      onDone={async (action, sel, visible) => {
        const target = visible.w >= 24 && visible.h >= 24 ? visible : sel.rect;
        const area = sel.area ?? areaOfRect(target);
        const overlay = document.querySelector<HTMLElement>(".analyze-overlay");
        const shot = await analyzeCapture(target, overlay ? [overlay] : [], area, areaOfRect);
        const fresh = area ? (areaOnScreen(area, true)?.rect ?? target) : target;
        const seed: CardSeed = {
          id: String(Date.now()),
          question: action === "custom" ? "" : action,
          selection: "",
          imagePath: shot.filePath,
          imagePaths: shot.filePaths,
          areaMap: shot.map,
          imagePreview: shot.previewUrl,
          analyze: action === "custom" || action === "select" ? undefined : action,
          custom: action === "custom" ? true : undefined,
          anchor: fresh,
          area,
        };
        onCaptured(seed as unknown as QuickCard);
      }}
    />
  );
}

export function AreaSelectOverlay({ card, onSelected, onClose }: AreaSelectOverlayProps) {
  return (
    <Overlay
      mode="selectArea"
      onClose={onClose}
      onDone={async (_action, sel) => {
        onSelected({ ...card, anchor: sel.rect, area: sel.area ?? areaOfRect(sel.rect), place: undefined });
      }}
    />
  );
}
