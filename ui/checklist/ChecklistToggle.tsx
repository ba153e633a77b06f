// The "Checklist" button of a tool place (Home's top bar, the notebook
// header): opens the checklist window below itself and closes it again.

import { useRef, useState } from "react";
import { createPortal } from "react-dom";

import { strings } from "../app/strings";
import { ChecklistWindow, type ChecklistAnchor } from "./ChecklistWindow";

export interface ChecklistToggleProps {
  /** Classes of the tool place's own buttons, so the toggle looks like its neighbours. */
  className?: string;
}

export function ChecklistToggle({ className }: ChecklistToggleProps) {
  const [anchor, setAnchor] = useState<ChecklistAnchor | null>(null);
  const button = useRef<HTMLButtonElement>(null);

  function toggle() {
    if (anchor) {
      setAnchor(null);
      return;
    }
    const box = button.current?.getBoundingClientRect();
    setAnchor({ left: box?.left ?? 0, bottom: box?.bottom ?? 0 });
  }

  return (
    <>
      <button
        ref={button}
        type="button"
        className={["checklist-toggle", className ?? "", anchor ? "active" : ""].filter(Boolean).join(" ")}
        title={strings.checklistTitle}
        aria-label={strings.checklistTitle}
        aria-pressed={anchor !== null}
        onClick={toggle}
      >
        <svg width="16" height="16" viewBox="0 0 16 16" aria-hidden="true">
          <path d="M2 3.5l1.5 1.5L6 2.5M2 9l1.5 1.5L6 8" fill="none" stroke="currentColor" strokeWidth="1.4" />
          <path d="M8 4h6M8 9.5h6M8 14h6M2.5 14h2" fill="none" stroke="currentColor" strokeWidth="1.4" />
        </svg>
      </button>
      {/* Outside the tool place, so its clipping and stacking never cut the window. */}
      {anchor ? createPortal(<ChecklistWindow anchor={anchor} onClose={() => setAnchor(null)} />, document.body) : null}
    </>
  );
}
