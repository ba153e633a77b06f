// The clip of PDF objects on a print or preview page: only the parts of
// their pages inside the page's slots show.

export type Slot = readonly [number, number, number, number];

function num(n: number): string {
  return String(Number.isFinite(n) ? n : 0);
}

/** path() of one closed rectangle per slot, numbers in shortest form. */
export function slotsClipPath(slots: readonly Slot[]): string {
  const d = slots.map(([x, y, w, h]) => `M${num(x)} ${num(y)}H${num(x + w)}V${num(y + h)}H${num(x)}Z`).join("");
  return `path("${d}")`;
}
