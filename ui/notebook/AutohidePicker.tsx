// The small button beside the title row and the note list that picks how
// the bar hides itself.

import { useState } from "react";
import { ContextMenu } from "../app/dialogs/ContextMenu";
import { MODE_TEXT, type AutohideMode } from "./autohide";
import { PinIcon } from "../app/icons";

export function AutohidePicker({
  bar,
  mode,
  onPick,
  onOpenChange,
}: {
  bar: string;
  mode: AutohideMode;
  onPick(mode: AutohideMode): void;
  onOpenChange?(open: boolean): void;
}) {
  const [at, setAt] = useState<{ x: number; y: number } | null>(null);
  const [name, desc] = MODE_TEXT[mode];
  const open = (next: { x: number; y: number } | null) => {
    setAt(next);
    onOpenChange?.(next !== null);
  };
  return (
    <>
      <button
        type="button"
        className="autohide-picker"
        title={`${name} (${desc.toLowerCase()})`}
        aria-label={`${bar} auto-collapse`}
        onClick={(e) => open({ x: e.clientX, y: e.clientY })}
      >
        {mode === "none" ? <PinIcon /> : mode === "hover" ? "◌" : "◐"}
      </button>
      {at ? (
        <ContextMenu
          x={at.x}
          y={at.y}
          header={<div className="menu-head">{`${bar} auto-collapse`}</div>}
          items={(Object.keys(MODE_TEXT) as AutohideMode[]).map((m) => ({
            label: MODE_TEXT[m][0],
            hint: MODE_TEXT[m][1],
            icon: m === mode ? "✓" : undefined,
            onClick: () => onPick(m),
          }))}
          onClose={() => open(null)}
        />
      ) : null}
    </>
  );
}
