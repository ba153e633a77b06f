// The capture-phase router: decides, before any tool sees a press, whether
// the press belongs to the pen's own buttons, palm rejection, the right
// button's erase, pan and tool chord, or the middle button's pan.

import { dist } from "../geometry/points";
import { finishGesture } from "./gestures";
import { isPen, palmRejected, PEN_GRACE_MS, startDraw, startErase, startLasso, StepBuilder } from "./step";
import { INK_OR_SHAPE_TOOLS, INK_TOOLS, type InputContext, type PointerRec } from "./types";

/** Right press during a pen-tool stroke: the stroke becomes smart ink. */
function smartConversion(b: StepBuilder, ev: PointerRec): boolean {
  const g = b.state.gesture;
  if (!g || g.mode !== "draw" || !g.penTool || g.closing || g.draft.smart || g.draft.highlighter) return false;
  if (g.pointerId >= 0 && g.pointerId !== ev.pointerId) return false;
  const draft = { ...g.draft, smart: true, pressures: null, times: g.draft.pen ? null : g.draft.times, pen: false };
  b.state.gesture = { ...g, draft, chordSmart: true };
  b.state.suppressMenu = true;
  b.emit({ kind: "liveInk" });
  return true;
}

/** Left and right together: undo any right-drag erasing and open the tool wheel. */
function toolChord(b: StepBuilder, ev: PointerRec): boolean {
  const re = b.state.rightErase;
  if (re && dist(ev.client, re.client) >= 8) return false;
  if (re) b.emit({ kind: "restoreObjects", objects: re.objects });
  b.state.gesture = null;
  b.state.rightErase = null;
  b.state.pendingRight = null;
  b.state.suppressMenu = true;
  b.emit({ kind: "ring", on: false }, { kind: "stop" }, { kind: "prevent" }, { kind: "toolChord", client: ev.client });
  return true;
}

/** A pen coming back within the grace time continues its stroke. */
function adoptPen(b: StepBuilder, ev: PointerRec): boolean {
  const g = b.state.gesture;
  if (!g || (g.mode !== "draw" && g.mode !== "lasso") || g.detachedAt === null) return false;
  if (ev.pointerType !== "pen" || ev.time - g.detachedAt >= PEN_GRACE_MS) return false;
  b.state.gesture = { ...g, pointerId: ev.pointerId, detachedAt: null };
  b.consume();
  return true;
}

export function routeDown(b: StepBuilder, ev: PointerRec, ctx: InputContext): void {
  const s = b.state;
  if (ev.target?.chrome) return;
  if (ev.button === 2 && smartConversion(b, ev)) {
    b.consume();
    return;
  }
  const pen = isPen(ev, ctx);
  if (pen) {
    s.pen = { contact: true, range: true, last: ev.time };
    if (ev.button === 0 || ev.button === 2 || ev.button === 5) b.emit({ kind: "prevent" });
  }
  if (palmRejected(ev, s, ctx)) {
    b.consume();
    return;
  }
  if (pen && ev.button === 5) {
    s.suppressMenu = true;
    startErase(b, ev, true);
    b.emit({ kind: "stop" }, { kind: "capture", pointerId: ev.pointerId });
    return;
  }
  if (pen && ev.button === 2) {
    s.suppressMenu = true;
    startLasso(b, ev, true);
    b.emit({ kind: "stop" });
    return;
  }
  if (pen && ev.button === 0 && ctx.flags.alwaysDraws && !INK_TOOLS.includes(ctx.tool)) {
    if (s.space) return;
    if (adoptPen(b, ev)) return;
    if (s.gesture?.mode === "draw" && s.gesture.detachedAt !== null) finishGesture(b, ctx);
    const style = s.lastInk ?? { highlighter: false, color: ctx.drawColor, width: ctx.drawWidth };
    startDraw(b, ev, ctx, style, false);
    b.emit({ kind: "stop" });
    return;
  }
  if (ev.button === 0 && ev.pointerType !== "pen" && (s.pendingRight || s.rightErase)) {
    if (toolChord(b, ev)) return;
  }
  if (ev.button === 1) {
    if (!ctx.locked) {
      s.gesture = { mode: "pan", pointerId: ev.pointerId, client: ev.client, moved: 0, via: "middle" };
      b.emit({ kind: "capture", pointerId: ev.pointerId });
    }
    b.consume();
    return;
  }
  if (ev.button === 2) {
    if (ev.target?.ownMenu || ev.pointerType === "pen") return;
    if (INK_OR_SHAPE_TOOLS.includes(ctx.tool)) {
      s.rightErase = { pointerId: ev.pointerId, client: ev.client, objects: ctx.objects };
      s.suppressMenu = true;
      startErase(b, ev, true);
      b.emit({ kind: "capture", pointerId: ev.pointerId });
      return;
    }
    s.pendingRight = { pointerId: ev.pointerId, client: ev.client };
    return;
  }
  if (ev.button === 0 && !ev.target?.content) b.emit({ kind: "blurText" });
}

/** Capture-phase moves: chords with both buttons held and the right-drag pan. */
export function routeMove(b: StepBuilder, ev: PointerRec, ctx: InputContext): void {
  const s = b.state;
  if ((ev.buttons & 3) === 3) {
    smartConversion(b, ev);
    const from = s.pendingRight?.client ?? s.rightErase?.client;
    if (ev.pointerType !== "pen" && from && dist(ev.client, from) < 8) {
      toolChord(b, ev);
      return;
    }
  }
  const pr = s.pendingRight;
  if (pr && pr.pointerId === ev.pointerId && !(ev.buttons & 1) && dist(ev.client, pr.client) >= 8) {
    s.pendingRight = null;
    if (!ctx.locked) {
      s.gesture = {
        mode: "pan",
        pointerId: ev.pointerId,
        client: ev.client,
        moved: dist(ev.client, pr.client),
        via: "right",
      };
      b.emit(
        { kind: "panBy", dx: ev.client[0] - pr.client[0], dy: ev.client[1] - pr.client[1] },
        { kind: "capture", pointerId: ev.pointerId },
      );
    }
  }
}

/** Window releases: pen presence and the right button's records. */
export function routeUp(b: StepBuilder, ev: PointerRec, ctx: InputContext): void {
  const s = b.state;
  if (ev.pointerType === "pen" && ctx.flags.enabled) s.pen = { ...s.pen, contact: false, last: ev.time };
  if (s.pendingRight?.pointerId === ev.pointerId) s.pendingRight = null;
  if (ev.button === 2 && s.rightErase?.pointerId === ev.pointerId) s.rightErase = null;
}

export function contextMenu(b: StepBuilder, client: [number, number]): void {
  b.emit({ kind: "prevent" });
  if (b.state.suppressMenu) {
    b.state.suppressMenu = false;
    return;
  }
  b.emit({ kind: "openMenu", client });
}
