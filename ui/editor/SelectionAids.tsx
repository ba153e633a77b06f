// What a selection shows beside its objects: the group-move bar over
// several objects, the drawing scale handle, and the lock badge of the
// locked object under the pointer.

import type { Heights } from "./geometry/bounds";
import { objectBounds } from "./geometry/bounds";
import { unionRects } from "./geometry/points";
import type { CanvasObject } from "./model";
import { scaleBox } from "./objectDrag";
import { groupBar } from "./selection";
import { LockIcon } from "../app/icons";

interface Props {
  objects: readonly CanvasObject[];
  selection: ReadonlySet<string>;
  tool: string;
  locked: boolean;
  heights: Heights;
  /** The locked object under the pointer; null while Shift is held. */
  lockHover: string | null;
  zoom: number;
}

export function SelectionAids({ objects, selection, tool, locked, heights, lockHover, zoom }: Props) {
  const picking = (tool === "select" || tool === "lasso") && !locked;
  const chosen = objects.filter((o) => selection.has(o.id));
  const union = picking && chosen.length > 1 ? unionRects(chosen.map((o) => objectBounds(o, heights))) : null;
  const bar = union ? groupBar(union) : null;
  const scale = picking ? scaleBox(chosen.filter((o) => o.type === "drawing").map((o) => objectBounds(o))) : null;
  const badgeObj = lockHover ? objects.find((o) => o.id === lockHover) : undefined;
  const badge = badgeObj ? objectBounds(badgeObj, heights) : null;
  return (
    <>
      {bar && (
        <div
          className="sel-move"
          title="Move the selection"
          style={{ position: "absolute", left: bar.x, top: bar.y, width: bar.w, height: bar.h, zIndex: 100000 }}
        />
      )}
      {scale && (
        <div
          className="draw-scale"
          title="Resize — Shift for a free scale"
          style={{
            position: "absolute",
            left: scale.x + scale.w,
            top: scale.y + scale.h,
            width: 10,
            height: 10,
            transform: "translate(-50%, -50%)",
            zIndex: 100000,
          }}
        />
      )}
      {badge && (
        <div
          className="lock-badge"
          title="Locked — hold Shift to interact"
          style={{
            position: "absolute",
            left: badge.x + badge.w,
            top: badge.y,
            transform: `translate(-100%, 0) scale(${1 / zoom})`,
            transformOrigin: "100% 0",
            zIndex: 100001,
          }}
        >
          <LockIcon />
        </div>
      )}
    </>
  );
}
