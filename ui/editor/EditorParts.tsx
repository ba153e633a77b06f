// Smaller pieces of the canvas editor: the minimap, the PDF drag ghost,
// shape and arrow previews, and the wheel's scroll test.

import { useRef, type CSSProperties } from "react";
import type { Camera } from "./camera";
import type { minimapMapping } from "./camera";
import type { EditorProps } from "./editorTypes";
import { finishArrow, finishShape } from "./geometry/finish";
import type { Rect } from "./geometry/points";
import type { Gesture } from "./input/types";
import type { CanvasObject } from "./model";

export function wrapCentre(wrap: HTMLElement | null): [number, number] {
  const r = wrap?.getBoundingClientRect();
  return r ? [r.left + r.width / 2, r.top + r.height / 2] : [0, 0];
}

export function scrollsInside(target: Element | null, wrap: HTMLElement, e: WheelEvent): boolean {
  for (let el = target; el && el !== wrap; el = el.parentElement) {
    const s = getComputedStyle(el);
    const vertical = Math.abs(e.deltaY) >= Math.abs(e.deltaX);
    const over = vertical ? s.overflowY : s.overflowX;
    const room = vertical ? el.scrollHeight - el.clientHeight : el.scrollWidth - el.clientWidth;
    if ((over === "auto" || over === "scroll" || el.tagName === "TEXTAREA") && room > 1) return true;
  }
  return false;
}

export function previewObject(g: Gesture | null, p: EditorProps): CanvasObject | null {
  if (!g) return null;
  const width = p.drawWidth ?? 2,
    color = p.drawColor ?? "#23201c";
  let made = null;
  if (g.mode === "shape") made = finishShape(g.kind, g.start, g.current, width, color);
  if (g.mode === "arrow")
    made = finishArrow(
      g.start,
      g.current,
      g.free ? g.path : null,
      { mode: g.free ? "free" : "straight", head: p.arrowHead ?? "drawn", body: p.arrowBody ?? "single", width, color },
      false,
    );
  return made ? { id: "preview", type: "drawing", x: made.x, y: made.y, z: 99998, item: made.item } : null;
}

export function DragGhost({ g }: { g: NonNullable<EditorProps["dragGhost"]> }) {
  let y = 0;
  return (
    <div className="pdf-drag-ghost" style={{ position: "absolute", left: g.x, top: g.y, width: g.pageWidth }}>
      {g.aspects.map((a, i) => {
        const h = g.pageWidth * (a > 0 ? a : 1.294);
        const top = y;
        y += h + 14;
        return (
          <div key={i} className="page" style={{ position: "absolute", top, width: g.pageWidth, height: h }}>
            {i === 0 && g.preview ? <img src={g.preview} alt="" /> : null}
          </div>
        );
      })}
    </div>
  );
}

interface MinimapProps {
  mm: ReturnType<typeof minimapMapping>;
  content: Rect;
  view: Rect;
  viewRef: React.RefObject<HTMLDivElement | null>;
  cam: React.RefObject<Camera>;
  size: React.RefObject<{ w: number; h: number }>;
  onCentre(c: Camera): void;
  onDone(): void;
}

export function Minimap({ mm, content, view, viewRef, cam, size, onCentre, onDone }: MinimapProps) {
  const frozen = useRef<typeof mm | null>(null);
  const centre = (e: React.PointerEvent) => {
    const m = frozen.current ?? mm;
    const r = (e.currentTarget as HTMLElement).getBoundingClientRect();
    const px = m.ox + (e.clientX - r.left) / m.s,
      py = m.oy + (e.clientY - r.top) / m.s;
    const z = cam.current!.z;
    onCentre({ x: size.current!.w / 2 - px * z, y: size.current!.h / 2 - py * z, z });
  };
  const box = (r: Rect): CSSProperties => ({ position: "absolute", left: r.x, top: r.y, width: r.w, height: r.h });
  return (
    <div
      className="canvas-minimap"
      title="Click or drag to move the view"
      style={{ width: mm.width, height: mm.height }}
      onPointerDown={(e) => {
        if (e.button !== 0) return;
        frozen.current = mm;
        (e.currentTarget as HTMLElement).setPointerCapture?.(e.pointerId);
        centre(e);
      }}
      onPointerMove={(e) => {
        if (frozen.current) centre(e);
      }}
      onPointerUp={() => {
        frozen.current = null;
        onDone();
      }}
      onPointerCancel={() => {
        frozen.current = null;
        onDone();
      }}
    >
      <div className="minimap-content" style={box(content)} />
      <div ref={viewRef} className="minimap-view" style={box(view)} />
    </div>
  );
}
