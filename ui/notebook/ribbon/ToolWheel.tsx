// The tool wheel a right-and-left chord on the canvas opens, and the
// drawing settings pop-over its hub leads to.

import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { ToolOptions } from "./drawControls";
import type { RibbonProps } from "./ribbonTypes";
import { HUB_SETTINGS_MS, popoverPlace, WHEEL_BUTTONS, wheelOffset, type WheelAction } from "./wheel";

type WheelProps = Pick<
  RibbonProps,
  "state" | "note" | "readOnly" | "selection" | "update" | "snapshot" | "settings" | "view"
>;

interface Open {
  at: { x: number; y: number };
  time: number;
}

/**
 * Closes on a press outside `box` once the button that opened it has been
 * released; the press then goes on to `after`.
 */
function usePressOutside(box: React.RefObject<HTMLElement | null>, active: boolean, close: (e: PointerEvent) => void) {
  const closeRef = useRef(close);
  closeRef.current = close;
  useEffect(() => {
    if (!active) return;
    let released = false;
    const up = () => (released = true);
    const down = (e: PointerEvent) => {
      if (!released) return;
      if (box.current && e.target instanceof Node && box.current.contains(e.target)) return;
      closeRef.current(e);
    };
    window.addEventListener("pointerup", up, true);
    window.addEventListener("pointerdown", down, true);
    return () => {
      window.removeEventListener("pointerup", up, true);
      window.removeEventListener("pointerdown", down, true);
    };
  }, [box, active]);
}

export function DrawSettingsPopover(p: WheelProps & { point: { x: number; y: number }; onClose(): void }) {
  const box = useRef<HTMLDivElement>(null);
  const [place, setPlace] = useState<{ left: number; top: number } | null>(null);
  useLayoutEffect(() => {
    const r = box.current?.getBoundingClientRect();
    if (r) setPlace(popoverPlace(p.point, r.width, r.height, window.innerWidth, window.innerHeight));
  }, [p.point, p.state.tool]);
  usePressOutside(box, true, () => p.onClose());
  return (
    <div
      ref={box}
      className="draw-settings-pop"
      role="dialog"
      aria-label="Tool settings"
      style={{ position: "fixed", left: place?.left ?? -9999, top: place?.top ?? -9999 }}
    >
      <ToolOptions {...p} compact />
    </div>
  );
}

function ToolWheel(p: WheelProps & { open: Open; onClose(): void; onSettings(point: { x: number; y: number }): void }) {
  const box = useRef<HTMLDivElement>(null);
  const { at } = p.open;
  usePressOutside(box, true, (e) => {
    e.preventDefault();
    e.stopPropagation();
    p.onClose();
    p.view()?.press(e.clientX, e.clientY);
  });
  const act = (a: WheelAction) => {
    p.onClose();
    if ("tool" in a) p.state.chooseTool(a.tool);
    else if ("width" in a) p.state.stepWidth(a.width);
    else window.dispatchEvent(new KeyboardEvent("keydown", { key: "Delete", code: "Delete", bubbles: true }));
  };
  const current =
    p.state.tool === "pen"
      ? "Draw"
      : WHEEL_BUTTONS.find((b) => "tool" in b.action && b.action.tool === p.state.tool)?.label;
  return (
    <div
      ref={box}
      className="tool-wheel"
      role="menu"
      aria-label="Tool wheel"
      style={{ position: "fixed", left: at.x, top: at.y }}
    >
      {WHEEL_BUTTONS.map((b, i) => {
        const o = wheelOffset(i);
        return (
          <button
            key={b.label}
            type="button"
            role="menuitem"
            className={`wheel-btn${current === b.label ? " on" : ""}`}
            title={b.label}
            aria-label={b.label}
            style={{ left: o.x, top: o.y }}
            onClick={() => act(b.action)}
          >
            {b.label}
          </button>
        );
      })}
      <button
        type="button"
        className="wheel-hub"
        title="Tool settings"
        aria-label="Tool settings"
        onClick={() => {
          p.onClose();
          if (performance.now() - p.open.time <= HUB_SETTINGS_MS) p.onSettings({ x: at.x, y: at.y - 8 });
        }}
      >
        ⚙
      </button>
    </div>
  );
}

/** The wheel for the editor's `onToolChord`, and what to render. */
export function useToolWheel(p: WheelProps): {
  onToolChord(client: { x: number; y: number }): void;
  element: React.ReactNode;
} {
  const [open, setOpen] = useState<Open | null>(null);
  const [settings, setSettings] = useState<{ x: number; y: number } | null>(null);
  return {
    onToolChord: (client) => {
      setSettings(null);
      setOpen({ at: client, time: performance.now() });
    },
    element: (
      <>
        {open && <ToolWheel {...p} open={open} onClose={() => setOpen(null)} onSettings={setSettings} />}
        {settings && <DrawSettingsPopover {...p} point={settings} onClose={() => setSettings(null)} />}
      </>
    ),
  };
}
