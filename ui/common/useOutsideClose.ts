// Closing a pop-over the way menus close: a press anywhere outside it, or Escape.

import { useEffect, useRef, type RefObject } from "react";

type Box = RefObject<HTMLElement | null>;

/** While `open`, calls `close` on a press outside every one of `boxes`, or on Escape. */
export function useOutsideClose(open: boolean, boxes: Box | readonly Box[], close: () => void): void {
  const latest = useRef({ boxes, close });
  latest.current = { boxes, close };
  useEffect(() => {
    if (!open) return;
    const inside = (target: EventTarget | null) => {
      const list = latest.current.boxes;
      return (
        target instanceof Node && (Array.isArray(list) ? list : [list]).some((b: Box) => b.current?.contains(target))
      );
    };
    const down = (e: PointerEvent) => {
      if (!inside(e.target)) latest.current.close();
    };
    const key = (e: KeyboardEvent) => {
      if (e.key === "Escape") latest.current.close();
    };
    window.addEventListener("pointerdown", down, true);
    window.addEventListener("keydown", key);
    return () => {
      window.removeEventListener("pointerdown", down, true);
      window.removeEventListener("keydown", key);
    };
  }, [open]);
}
