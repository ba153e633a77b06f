// The note list's selection mode: a checkbox per row with drag ranges, and
// the bar under the list.

import { useRef } from "react";
import { dragSelection } from "./exportPlan";

export interface SelectionBarProps {
  ticked: number;
  total: number;
  onAll(): void;
  onNone(): void;
  onCancel(): void;
  onExport(): void;
}

export function SelectionBar({ ticked, total, onAll, onNone, onCancel, onExport }: SelectionBarProps) {
  return (
    <div className="export-selection-bar">
      <span>
        {ticked} / {total} selected
      </span>
      <button type="button" className="btn" onClick={onAll}>
        All
      </button>
      <button type="button" className="btn" onClick={onNone}>
        None
      </button>
      <button type="button" className="btn" onClick={onCancel}>
        Cancel
      </button>
      <button type="button" className="btn primary" disabled={ticked === 0} onClick={onExport}>
        Export selected…
      </button>
    </div>
  );
}

/**
 * Pointer handling for the rows' checkboxes: pressing starts a drag, moving
 * onto another row's checkbox sets the range to the opposite of the start
 * row, releasing on the start checkbox toggles it.
 */
export function useDragSelection(order: string[], ticked: ReadonlySet<string>, onChange: (next: Set<string>) => void) {
  const start = useRef<{ path: string; base: ReadonlySet<string>; moved: boolean } | null>(null);
  return {
    onPointerDown(path: string) {
      start.current = { path, base: ticked, moved: false };
    },
    onPointerEnter(path: string) {
      const drag = start.current;
      if (!drag || path === drag.path) return;
      drag.moved = true;
      onChange(dragSelection(order, drag.base, drag.path, path));
    },
    onPointerUp(path: string) {
      const drag = start.current;
      start.current = null;
      if (drag && !drag.moved && path === drag.path) onChange(dragSelection(order, drag.base, path, path));
    },
  };
}
