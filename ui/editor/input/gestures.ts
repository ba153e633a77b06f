// Moves and ends of the running gesture, the window's pen feed, and the
// timer that ends a lifted pen stroke.

import { arrowPathAppend, constrainShape } from "../geometry/finish";
import { lassoAccept } from "../geometry/lasso";
import { dist, type Pt } from "../geometry/points";
import { mouseAppend, penAppend, shiftSegment } from "../geometry/sampling";
import { PEN_GRACE_MS, StepBuilder } from "./step";
import type { Gesture, InputContext, PointerRec } from "./types";

function relative(g: Extract<Gesture, { mode: "draw" }>, p: Pt): Pt {
  return [p[0] - g.draft.start[0], p[1] - g.draft.start[1]];
}

function straightStroke(b: StepBuilder, g: Extract<Gesture, { mode: "draw" }>, ev: PointerRec): void {
  const end = shiftSegment([0, 0], relative(g, ev.world));
  const d = g.draft;
  const first = d.pressures?.[0] ?? 0.5;
  b.state.gesture = {
    ...g,
    lastTime: ev.time,
    draft: {
      ...d,
      points: [[0, 0], end],
      times: d.times ? [d.times[0], ev.time] : null,
      pressures: d.pressures ? [first, ev.pressure > 0 ? Math.min(1, ev.pressure) : 0.5] : null,
    },
  };
}

/** Samples of an event newer than what the gesture already handled. */
function freshSamples(ev: PointerRec, after: number) {
  const all =
    ev.samples && ev.samples.length > 0 ? ev.samples : [{ world: ev.world, time: ev.time, pressure: ev.pressure }];
  return all.filter((s) => s.time > after);
}

function lassoMove(b: StepBuilder, g: Extract<Gesture, { mode: "lasso" }>, ev: PointerRec, ctx: InputContext): void {
  const last = g.points[g.points.length - 1];
  if (dist(last, ev.world) * ctx.zoom < 3.5) return;
  if (!lassoAccept(g.points, ev.world[0], ev.world[1])) return;
  const points = [...g.points, ev.world];
  b.state.gesture = {
    ...g,
    points,
    screenLength: g.screenLength + dist(g.lastClient, ev.client),
    lastClient: ev.client,
  };
  b.emit({ kind: "lasso", points });
}

/** Window moves feed pen strokes and pen lassos. */
export function windowMove(b: StepBuilder, ev: PointerRec, ctx: InputContext): void {
  const g = b.state.gesture;
  if (ev.pointerType !== "pen" && ev.pointerType !== "mouse") return;
  if (!g || !((g.mode === "draw" && g.draft.pen) || (g.mode === "lasso" && g.pen))) return;
  let cur = g;
  if (g.detachedAt !== null) {
    if (!(ev.buttons & 1) && !(ev.pressure > 0)) return;
    cur = { ...g, pointerId: ev.pointerId, detachedAt: null } as typeof g;
    b.state.gesture = cur;
  } else if (ev.pointerId !== g.pointerId) return;
  if (cur.mode === "lasso") {
    lassoMove(b, cur, ev, ctx);
    return;
  }
  if (cur.mode !== "draw") return;
  if (b.state.shift) {
    straightStroke(b, cur, ev);
    b.emit({ kind: "liveInk" });
    return;
  }
  const d = cur.draft;
  let lastTime = cur.lastTime;
  for (const sm of freshSamples(ev, cur.lastTime)) {
    const rel = relative(cur, sm.world);
    penAppend(d.points, d.pressures, rel[0], rel[1], sm.pressure > 0 ? sm.pressure : undefined);
    lastTime = Math.max(lastTime, sm.time);
  }
  b.state.gesture = { ...cur, lastTime };
  b.emit({ kind: "liveInk" });
}

/** Moves of the gesture's own pointer through the wrap. */
export function gestureMove(b: StepBuilder, ev: PointerRec, ctx: InputContext): void {
  const g = b.state.gesture;
  if (!g) return;
  if (g.mode !== "draw" && g.mode !== "lasso" && g.pointerId !== ev.pointerId) return;
  switch (g.mode) {
    case "pan": {
      const dx = ev.client[0] - g.client[0],
        dy = ev.client[1] - g.client[1];
      b.state.gesture = { ...g, client: ev.client, moved: g.moved + Math.hypot(dx, dy) };
      b.emit({ kind: "panBy", dx, dy });
      return;
    }
    case "erase":
      b.state.gesture = { ...g, last: ev.world };
      b.emit({ kind: "eraseStep", from: g.last, to: ev.world, token: g.token });
      return;
    case "draw": {
      if (g.draft.pen || g.pointerId !== ev.pointerId) return;
      if (b.state.shift) {
        straightStroke(b, g, ev);
      } else {
        const d = g.draft;
        const rel = relative(g, ev.world);
        if (mouseAppend(d.points, rel[0], rel[1], ctx.zoom) && d.times) d.times.push(ev.time);
        b.state.gesture = { ...g, lastTime: ev.time };
      }
      b.emit({ kind: "liveInk" });
      return;
    }
    case "lasso":
      if (g.pen || g.pointerId !== ev.pointerId) return;
      lassoMove(b, g, ev, ctx);
      return;
    case "marquee":
      b.state.gesture = { ...g, current: ev.world, client: ev.client };
      b.emit({ kind: "marquee", start: g.start, current: ev.world, additive: g.additive });
      return;
    case "shape": {
      const current = constrainShape(g.kind, g.start, ev.world, b.state.shift);
      b.state.gesture = { ...g, current };
      b.emit({ kind: "preview", gesture: b.state.gesture });
      return;
    }
    case "arrow": {
      const path = [...g.path];
      if (g.free) arrowPathAppend(path, ev.world, ctx.zoom);
      const current = !g.free && b.state.shift ? constrainShape("line", g.start, ev.world, true) : ev.world;
      b.state.gesture = { ...g, current, path };
      b.emit({ kind: "preview", gesture: b.state.gesture });
      return;
    }
    default:
      return;
  }
}

/** Ends the running gesture with the effect its mode finishes with. */
export function finishGesture(b: StepBuilder, ctx: InputContext, ev?: PointerRec): void {
  const g = b.state.gesture;
  b.state.gesture = null;
  if (!g) return;
  switch (g.mode) {
    case "pan":
      if (g.via === "right" && g.moved > 4) b.state.suppressMenu = true;
      b.emit({ kind: "commitCamera" });
      return;
    case "erase":
      b.emit({ kind: "eraseFlush", token: g.token });
      if (g.temporary) b.emit({ kind: "ring", on: false });
      return;
    case "draw":
      b.emit({ kind: "liveInk" }, { kind: "commitStroke", draft: g.draft, fold: g.fold });
      return;
    case "marquee":
      b.emit({
        kind: "marqueeEnd",
        start: g.start,
        current: ev?.world ?? g.current,
        additive: g.additive,
        dragPixels: dist(g.startClient, ev?.client ?? g.client),
        busyAtPress: g.busyAtPress,
        modifiers: !!(ev && (ev.shift || ev.alt || ev.ctrl || ev.meta)) || b.state.shift || ctx.menuOpen,
      });
      return;
    case "lasso":
      b.emit({ kind: "lassoEnd", points: g.points, additive: g.additive, screenLength: g.screenLength });
      return;
    case "shape":
      b.emit(
        { kind: "preview", gesture: null },
        { kind: "commitShape", shape: g.kind, start: g.start, end: g.current, fold: g.fold },
      );
      return;
    case "arrow":
      b.emit(
        { kind: "preview", gesture: null },
        { kind: "commitArrow", start: g.start, end: g.current, path: g.free ? g.path : null, fold: g.fold },
      );
      return;
    case "object":
      b.emit({ kind: "objectEnd", pointerId: g.pointerId });
      return;
  }
}

/** A release through the wrap ends the gesture unless someone else owns it. */
export function gestureUp(b: StepBuilder, ev: PointerRec, ctx: InputContext): void {
  const g = b.state.gesture;
  if (!g) return;
  if (g.mode === "draw") {
    if (g.draft.pen && !g.closing && ev.pointerType === "pen") return;
    if (g.pointerId !== ev.pointerId) return;
    if (g.chordSmart && ev.buttons & 1) return;
  } else if (g.mode === "lasso" && g.pen) {
    return;
  } else if (g.pointerId !== ev.pointerId) return;
  finishGesture(b, ctx, ev);
}

/** Window releases end pen strokes: a pen lift waits for the pen to return. */
export function windowUp(b: StepBuilder, ev: PointerRec, ctx: InputContext): void {
  const g = b.state.gesture;
  if (!g || !((g.mode === "draw" && g.draft.pen) || (g.mode === "lasso" && g.pen))) return;
  if (g.pointerId !== ev.pointerId) return;
  if (ev.pointerType === "pen") {
    b.state.gesture = { ...g, pointerId: -1, detachedAt: ev.time };
    b.emit({ kind: "timer", name: "penEnd", delay: PEN_GRACE_MS });
    return;
  }
  finishGesture(b, ctx, ev);
}

export function penTimer(b: StepBuilder, time: number, ctx: InputContext): void {
  const g = b.state.gesture;
  if (!g || (g.mode !== "draw" && g.mode !== "lasso") || g.detachedAt === null) return;
  if (time - g.detachedAt >= PEN_GRACE_MS) finishGesture(b, ctx);
}
