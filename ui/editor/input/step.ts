// Helpers shared by the input machine's handlers: a step under construction
// and the starting of gestures that more than one handler starts.

import { clampPressure } from "../geometry/outline";
import { dist, type Pt } from "../geometry/points";
import type { Effect, Gesture, InkStyle, InputContext, InputState, PointerRec, Step } from "./types";

export class StepBuilder {
  readonly state: InputState;
  readonly effects: Effect[] = [];
  constructor(state: InputState) {
    this.state = { ...state, pen: { ...state.pen } };
  }
  emit(...e: Effect[]): void {
    this.effects.push(...e);
  }
  consume(): void {
    this.emit({ kind: "stop" }, { kind: "prevent" });
  }
  done(): Step {
    return { state: this.state, effects: this.effects };
  }
}

export function token(b: StepBuilder): number {
  return b.state.nextToken++;
}

export const PEN_GRACE_MS = 120;

export function isPen(ev: PointerRec, ctx: InputContext): boolean {
  return ev.pointerType === "pen" && ctx.flags.enabled;
}

/** Whether a touch is a palm resting while a pen is near. */
export function palmRejected(ev: PointerRec, s: InputState, ctx: InputContext): boolean {
  if (ev.pointerType !== "touch" || !ctx.flags.enabled || !ctx.flags.palmRejection) return false;
  return s.pen.contact || s.pen.range || ev.time - s.pen.last < 500;
}

export function startErase(b: StepBuilder, ev: PointerRec, temporary: boolean): void {
  const t = token(b);
  b.state.gesture = { mode: "erase", pointerId: ev.pointerId, last: ev.world, temporary, token: t };
  if (temporary) b.emit({ kind: "ring", on: true });
  b.emit({ kind: "eraseStep", from: ev.world, to: ev.world, token: t });
}

export function startLasso(b: StepBuilder, ev: PointerRec, pen: boolean): void {
  b.emit({ kind: "liveDraw" });
  b.state.gesture = {
    mode: "lasso",
    pointerId: ev.pointerId,
    points: [ev.world],
    lastClient: ev.client,
    screenLength: 0,
    additive: !!(ev.ctrl || ev.meta),
    pen,
    detachedAt: null,
  };
}

/** Starts a stroke; `style` overrides the tool's own (a pen that always draws). */
export function startDraw(
  b: StepBuilder,
  ev: PointerRec,
  ctx: InputContext,
  style: InkStyle | null,
  penTool: boolean,
): void {
  const smart = ctx.tool === "smart" && !style;
  const highlighter = style ? style.highlighter : ctx.tool === "highlighter";
  const pen = isPen(ev, ctx) && !smart;
  const pressures =
    pen && ctx.flags.pressure && !highlighter ? [clampPressure(ev.pressure > 0 ? ev.pressure : undefined)] : null;
  const keepTimes = smart || (penTool && !pen);
  b.emit({ kind: "clearSelection" }, { kind: "liveDraw" });
  b.state.gesture = {
    mode: "draw",
    pointerId: ev.pointerId,
    draft: {
      start: ev.world,
      points: [[0, 0]],
      pressures,
      times: keepTimes ? [ev.time] : null,
      pen,
      highlighter,
      smart,
      width: style ? style.width : ctx.drawWidth,
      color: style ? style.color : ctx.drawColor,
      opacity: highlighter ? (style?.opacity ?? ctx.hlOpacity) : undefined,
    },
    fold: ctx.foldAt(ev.world),
    lastTime: ev.time,
    chordSmart: false,
    closing: false,
    detachedAt: null,
    penTool,
  };
  b.emit({ kind: "liveInk" });
}

export function withinClient(a: Pt, b: Pt, limit: number): boolean {
  return dist(a, b) < limit;
}

export type { Gesture };
