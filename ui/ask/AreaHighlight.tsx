// The analyze mark: a dashed rectangle just outside an area of a note,
// following the note as it scrolls and zooms, clipped to its view.

import { useEffect, useState } from "react";
import type { NoteArea } from "./cardLogic";
import { areaOnScreen, intersect, onViewChange } from "./capture/registry";

export function AreaHighlight({ area }: { area: NoteArea }) {
  const [, setTick] = useState(0);
  useEffect(() => onViewChange(() => setTick((n) => n + 1)), []);
  const on = areaOnScreen(area);
  if (!on) return null;
  const outside = { x: on.rect.x - 4, y: on.rect.y - 4, w: on.rect.w + 8, h: on.rect.h + 8 };
  const shown = intersect(outside, on.clip);
  if (!shown) return null;
  return (
    <div
      className="analyze-mark"
      aria-hidden="true"
      style={{ left: shown.x, top: shown.y, width: shown.w, height: shown.h }}
    />
  );
}
