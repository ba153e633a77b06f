// A pointer drag: calls `move` with the distance from where it started until
// the button is let go.

import type { PointerEvent as ReactPointerEvent } from "react";

export function startDrag(e: ReactPointerEvent, move: (dx: number, dy: number) => void): void {
  e.preventDefault();
  const x0 = e.clientX;
  const y0 = e.clientY;
  const onMove = (m: PointerEvent) => move(m.clientX - x0, m.clientY - y0);
  const onUp = () => {
    window.removeEventListener("pointermove", onMove);
    window.removeEventListener("pointerup", onUp);
  };
  window.addEventListener("pointermove", onMove);
  window.addEventListener("pointerup", onUp);
}
