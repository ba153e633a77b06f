// The bubbling-phase press: what the chosen tool starts when the router left
// the press alone.

import { dist } from "../geometry/points";
import { finishGesture } from "./gestures";
import { isPen, palmRejected, PEN_GRACE_MS, startDraw, startErase, startLasso, StepBuilder } from "./step";
import type { InputContext, PointerRec } from "./types";

export function toolPress(b: StepBuilder, ev: PointerRec, ctx: InputContext): void {
  const s = b.state;
  if (ev.target?.menu) return;
  if (palmRejected(ev, s, ctx)) {
    b.consume();
    return;
  }
  if (ev.button !== 0) return;
  if (s.space && !ctx.locked) {
    s.gesture = { mode: "pan", pointerId: ev.pointerId, client: ev.client, moved: 0, via: "space" };
    b.emit({ kind: "capture", pointerId: ev.pointerId });
    return;
  }
  if (ev.target?.drawingHandle) return;
  b.emit({ kind: "prevent" });
  if (ev.pointerType !== "pen") b.emit({ kind: "capture", pointerId: ev.pointerId });
  const tool = ctx.tool;
  if (tool === "pen" || tool === "highlighter" || tool === "smart") {
    const g = s.gesture;
    if (g?.mode === "draw" && g.detachedAt !== null) {
      if (ev.pointerType === "pen" && ev.time - g.detachedAt < PEN_GRACE_MS) {
        s.gesture = { ...g, pointerId: ev.pointerId, detachedAt: null };
        return;
      }
      finishGesture(b, ctx);
    }
    startDraw(b, ev, ctx, null, tool === "pen");
    if (tool === "highlighter" || tool === "pen") {
      const d = (s.gesture as { draft: { color: string; width: number; highlighter: boolean; opacity?: number } })
        .draft;
      s.lastInk = { highlighter: d.highlighter, color: d.color, width: d.width, opacity: d.opacity };
    }
    return;
  }
  switch (tool) {
    case "lasso":
      if (ev.target?.object) return;
      startLasso(b, ev, isPen(ev, ctx));
      return;
    case "eraser":
      startErase(b, ev, false);
      return;
    case "rect":
    case "ellipse":
    case "line":
      b.emit({ kind: "clearSelection" }, { kind: "liveDraw" });
      s.gesture = {
        mode: "shape",
        pointerId: ev.pointerId,
        kind: tool,
        start: ev.world,
        current: ev.world,
        fold: ctx.foldAt(ev.world),
      };
      return;
    case "arrow":
      b.emit({ kind: "clearSelection" }, { kind: "liveDraw" });
      s.gesture = {
        mode: "arrow",
        pointerId: ev.pointerId,
        start: ev.world,
        current: ev.world,
        fold: ctx.foldAt(ev.world),
        free: ctx.arrowMode !== "straight",
        path: [ev.world],
      };
      return;
    default:
      selectPress(b, ev, ctx);
  }
}

function selectPress(b: StepBuilder, ev: PointerRec, ctx: InputContext): void {
  const s = b.state;
  const additive = !!(ev.ctrl || ev.meta);
  const prev = s.lastPlainPress;
  const double = (ev.detail ?? 0) >= 2 || (!!prev && ev.time - prev.time < 500 && dist(prev.world, ev.world) < 14);
  if (!additive) s.lastPlainPress = { world: ev.world, time: ev.time };
  const made = s.lastTextCreated;
  if (made && ev.time - made.time < 600 && dist(made.world, ev.world) < 28) return;
  if (!additive && double) {
    s.lastTextCreated = { world: ev.world, time: ev.time };
    b.emit({ kind: "createText", world: ev.world });
    return;
  }
  if (!additive) b.emit({ kind: "clearSelection" });
  b.emit({ kind: "blurText" }, { kind: "focusWrap" });
  s.gesture = {
    mode: "marquee",
    pointerId: ev.pointerId,
    start: ev.world,
    current: ev.world,
    startClient: ev.client,
    client: ev.client,
    additive,
    busyAtPress: ctx.selectedCount > 0 || ctx.editing || ctx.menuOpen,
  };
}
