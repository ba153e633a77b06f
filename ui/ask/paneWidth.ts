// The width handle of a docked side pane: a drag follows the pointer within
// the window's limits, a double-click or the width button toggles between
// the narrow pane and half the window.
import type React from "react";
import { clampPaneWidth } from "../app/root/panes";
import { toggledWidth } from "./askPaneLogic";

type SetWidth = (width: number, done: boolean) => void;

export function paneWidthControls(width: number, setWidth: SetWidth) {
  const clamp = (w: number) => clampPaneWidth(w, window.innerWidth);
  const half = width >= clamp(window.innerWidth / 2) - 8;
  const toggleWidth = () => setWidth(toggledWidth(width, window.innerWidth, clamp), true);
  const dragWidth = (e: React.PointerEvent) => {
    e.preventDefault();
    let last = width;
    const move = (ev: PointerEvent) => {
      last = clamp(window.innerWidth - ev.clientX);
      setWidth(last, false);
    };
    const up = () => {
      window.removeEventListener("pointermove", move);
      window.removeEventListener("pointerup", up);
      setWidth(last, true);
    };
    window.addEventListener("pointermove", move);
    window.addEventListener("pointerup", up);
  };
  return { half, toggleWidth, dragWidth };
}
