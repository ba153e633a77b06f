// What lies under the pointer while something is dragged on the grid. The
// dragged element does not take pointer events while lifted, so it never
// finds itself.

import { looseSide, type DropTarget, type Zone } from "./homeLayout";

/** An attribute selector for any value; quotes and backslashes are escaped. */
export function attrSelector(name: string, value: string): string {
  return `[${name}="${value.replace(/["\\]/g, "\\$&")}"]`;
}

function elementsAt(x: number, y: number): Element[] {
  return typeof document.elementsFromPoint === "function" ? document.elementsFromPoint(x, y) : [];
}

/** The drop target of a dragged tile at (x, y). */
export function tileTargetAt(x: number, y: number, draggedPath: string): DropTarget {
  for (const element of elementsAt(x, y)) {
    const tile = element.closest<HTMLElement>("[data-tile-path]");
    if (tile && tile.dataset.tilePath !== draggedPath) {
      const path = tile.dataset.tilePath as string;
      if (tile.dataset.group) return { kind: "tile", path, side: "into" };
      const box = tile.getBoundingClientRect();
      return { kind: "tile", path, side: looseSide(box.width > 0 ? (x - box.left) / box.width : 0.5) };
    }
    const empty = element.closest<HTMLElement>("[data-empty-place]");
    if (empty?.dataset.group) return { kind: "place", group: empty.dataset.group, place: Number(empty.dataset.place) };
    const folded = element.closest<HTMLElement>("[data-folded]");
    if (folded?.dataset.cluster) return { kind: "group", group: folded.dataset.cluster };
    const cluster = element.closest<HTMLElement>("[data-cluster]");
    if (cluster?.dataset.cluster) {
      const box = cluster.getBoundingClientRect();
      const radius = Math.min(box.width, box.height) / 2;
      const cx = box.left + box.width / 2;
      const cy = box.top + box.height / 2;
      if (Math.hypot(x - cx, y - cy) <= radius) return { kind: "group", group: cluster.dataset.cluster };
    }
  }
  return { kind: "loose" };
}

/**
 * The zone column under (x, y). In the one-column layouts there are no zone
 * columns, so the thirds of the grid's width stand for the three zones.
 */
export function zoneAt(x: number, y: number, grid: HTMLElement | null): Zone | null {
  for (const element of elementsAt(x, y)) {
    const zone = element.closest<HTMLElement>("[data-zone]")?.dataset.zone;
    if (zone === "left" || zone === "center" || zone === "right") return zone;
  }
  if (!grid || grid.dataset.mode === "wide" || grid.dataset.mode === "medium") return null;
  const box = grid.getBoundingClientRect();
  if (y < box.top || y > box.bottom || x < box.left || x > box.right) return null;
  const third = (x - box.left) / Math.max(1, box.width);
  return third < 1 / 3 ? "left" : third > 2 / 3 ? "right" : "center";
}

/** The first group of the zone, other than the dragged one, whose middle lies below y. */
export function groupBefore(
  y: number,
  zoneKeys: readonly string[],
  dragged: string,
  root: HTMLElement | null,
): string | null {
  if (!root) return null;
  for (const key of zoneKeys) {
    if (key === dragged) continue;
    const element = root.querySelector<HTMLElement>(attrSelector("data-cluster", key));
    if (!element) continue;
    const box = element.getBoundingClientRect();
    if (box.top + box.height / 2 > y) return key;
  }
  return null;
}
