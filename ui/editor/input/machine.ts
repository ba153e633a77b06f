// The input machine: one function from (state, event, context) to the next
// state and the effects the editor carries out.

import { finishGesture, gestureMove, gestureUp, penTimer, windowMove, windowUp } from "./gestures";
import { contextMenu, routeDown, routeMove, routeUp } from "./router";
import { StepBuilder } from "./step";
import { toolPress } from "./toolPress";
import type { InputContext, InputEvent, InputState, Step } from "./types";

export function step(state: InputState, ev: InputEvent, ctx: InputContext): Step {
  const b = new StepBuilder(state);
  switch (ev.type) {
    case "penHover":
      if (ctx.flags.enabled) b.state.pen = { ...b.state.pen, range: ev.over, last: ev.time };
      break;
    case "timer":
      penTimer(b, ev.time, ctx);
      break;
    case "contextmenu":
      contextMenu(b, ev.client);
      break;
    case "key":
      if (ev.space !== undefined) b.state.space = ev.space;
      if (ev.shift !== undefined) b.state.shift = ev.shift;
      break;
    default:
      if (ev.phase === "capture") {
        if (ev.type === "down") routeDown(b, ev, ctx);
        else if (ev.type === "move") routeMove(b, ev, ctx);
      } else if (ev.phase === "window") {
        if (ev.type === "move") windowMove(b, ev, ctx);
        else {
          routeUp(b, ev, ctx);
          windowUp(b, ev, ctx);
        }
      } else if (ev.type === "down") {
        // The canvas's own controls (zoom chips, minimap, menus) take their
        // press; it must not reach the tool, which would place a text window.
        if (!ev.target?.chrome && !b.effects.some((e) => e.kind === "stop")) toolPress(b, ev, ctx);
      } else if (ev.type === "move") {
        gestureMove(b, ev, ctx);
      } else {
        gestureUp(b, ev, ctx);
      }
  }
  return b.done();
}

/** Drops the running gesture without finishing it (the editor unmounts). */
export function cancelGesture(state: InputState, ctx: InputContext): Step {
  const b = new StepBuilder(state);
  finishGesture(b, ctx);
  return b.done();
}

export { initialInputState } from "./types";
export type { InputContext, InputEvent, InputState, Step } from "./types";
