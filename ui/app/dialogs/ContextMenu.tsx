// A menu at a point of the page, kept 8 pixels inside it.

import { useEffect, useLayoutEffect, useRef, useState, type ReactNode } from "react";
import { useCoverNativeViews } from "./coverNativeViews";

export interface MenuItem {
  label: string;
  icon?: ReactNode;
  hint?: string;
  title?: string;
  danger?: boolean;
  disabled?: boolean;
  onClick: () => void;
}

export type MenuEntry = MenuItem | "sep";

export const MENU_MARGIN = 8;

/** Where a menu of the given size opened at (x, y) ends up. */
export function placeMenu(
  x: number,
  y: number,
  width: number,
  height: number,
  pageWidth: number,
  pageHeight: number,
): { x: number; y: number } {
  return {
    x: Math.min(x, pageWidth - width - MENU_MARGIN),
    y: Math.min(y, pageHeight - height - MENU_MARGIN),
  };
}

export interface ContextMenuProps {
  x: number;
  y: number;
  items: readonly MenuEntry[];
  onClose: () => void;
  header?: ReactNode;
}

export function ContextMenu({ x, y, items, onClose, header }: ContextMenuProps) {
  const box = useRef<HTMLDivElement>(null);
  const [spot, setSpot] = useState({ x, y });
  const close = useRef(onClose);
  close.current = onClose;
  useCoverNativeViews(true, ".menu");

  useLayoutEffect(() => {
    const rect = box.current?.getBoundingClientRect();
    if (!rect) return;
    setSpot(placeMenu(x, y, rect.width, rect.height, window.innerWidth, window.innerHeight));
  }, [x, y]);

  useEffect(() => {
    // Seen before other handlers, so a press elsewhere closes the menu even
    // when what was pressed stops the event.
    const onDown = (e: PointerEvent) => {
      if (box.current && e.target instanceof Node && box.current.contains(e.target)) return;
      close.current();
    };
    const onKey = (e: KeyboardEvent) => {
      if (e.key === "Escape") close.current();
    };
    window.addEventListener("pointerdown", onDown, true);
    window.addEventListener("keydown", onKey);
    return () => {
      window.removeEventListener("pointerdown", onDown, true);
      window.removeEventListener("keydown", onKey);
    };
  }, []);

  return (
    <div
      ref={box}
      className="menu"
      role="menu"
      style={{ left: spot.x, top: spot.y }}
      onPointerDown={(e) => e.stopPropagation()}
    >
      {header}
      {items.map((item, i) =>
        item === "sep" ? (
          <hr key={i} className="menu-sep" />
        ) : (
          <button
            key={i}
            type="button"
            role="menuitem"
            className={item.danger ? "menu-item danger" : "menu-item"}
            title={item.title}
            disabled={item.disabled}
            onClick={() => {
              if (item.disabled) return;
              close.current();
              item.onClick();
            }}
          >
            {item.icon ? <span className="menu-icon">{item.icon}</span> : null}
            <span className="menu-label">{item.label}</span>
            {item.hint ? <span className="hint">{item.hint}</span> : null}
          </button>
        ),
      )}
    </div>
  );
}
