// The grid's animations, with the Web Animations interface on the elements
// the grid marks with `data-anim`. None of them runs when the system asks for
// reduced motion; the page then simply shows the new state.

export const MOVE_MS = 280;
export const MOVE_EASING = "cubic-bezier(0.2, 0.9, 0.3, 1.06)";
export const APPEAR_MS = 200;
export const FOLD_MS = 200;
export const FOLD_EASING = "cubic-bezier(0.5, 0, 0.75, 0)";
export const FOLD_SEND_MS = 190;
export const FOLD_RESET_MS = 1500;
export const GLIDE_MS = 220;

export function reducedMotion(): boolean {
  return typeof window.matchMedia === "function" && window.matchMedia("(prefers-reduced-motion: reduce)").matches;
}

function canAnimate(element: Element): element is HTMLElement {
  return typeof (element as HTMLElement).animate === "function" && !reducedMotion();
}

export type Positions = Map<string, DOMRect>;

/** The screen boxes of every animated element under `root`. */
export function recordPositions(root: HTMLElement | null): Positions {
  const positions: Positions = new Map();
  if (!root) return positions;
  for (const element of root.querySelectorAll<HTMLElement>("[data-anim]")) {
    positions.set(element.dataset.anim as string, element.getBoundingClientRect());
  }
  return positions;
}

/**
 * Moves every element from its recorded box to where it is now. Tiles that
 * were not on screen but belong to a group that was folded come out of the
 * folded button's centre.
 */
export function playMoves(root: HTMLElement | null, before: Positions): void {
  if (!root || before.size === 0) return;
  for (const element of root.querySelectorAll<HTMLElement>("[data-anim]")) {
    if (!canAnimate(element)) return;
    const now = element.getBoundingClientRect();
    const old = before.get(element.dataset.anim as string);
    if (old) {
      const dx = old.left - now.left;
      const dy = old.top - now.top;
      if (Math.abs(dx) < 1 && Math.abs(dy) < 1) continue;
      element.animate([{ transform: `translate(${dx}px, ${dy}px)` }, { transform: "none" }], {
        duration: MOVE_MS,
        easing: MOVE_EASING,
      });
      continue;
    }
    const folded = element.dataset.group ? before.get("folded:" + element.dataset.group) : undefined;
    if (folded) {
      const dx = folded.left + folded.width / 2 - (now.left + now.width / 2);
      const dy = folded.top + folded.height / 2 - (now.top + now.height / 2);
      element.animate(
        [
          { transform: `translate(${dx}px, ${dy}px) scale(0.3)`, opacity: 0 },
          { transform: "none", opacity: 1 },
        ],
        { duration: APPEAR_MS, easing: MOVE_EASING },
      );
    }
  }
}

/** Slides a dragged element back to its place. */
export function glideBack(element: HTMLElement): void {
  const from = element.style.transform;
  clearLift(element);
  if (!canAnimate(element) || !from) return;
  element.animate([{ transform: from }, { transform: "none" }], { duration: GLIDE_MS, easing: "ease-out" });
}

export function lift(element: HTMLElement, dx: number, dy: number, scale: number): void {
  element.style.transform = `translate(${dx}px, ${dy}px)${scale !== 1 ? ` scale(${scale})` : ""}`;
  element.style.zIndex = "50";
  element.style.pointerEvents = "none";
  element.classList.add("lifted");
}

export function clearLift(element: HTMLElement): void {
  element.style.transform = "";
  element.style.zIndex = "";
  element.style.pointerEvents = "";
  element.classList.remove("lifted");
}

/**
 * The tiles of the given clusters fly into their cluster's centre and fade;
 * `send` runs shortly before they arrive, and the tiles' looks are restored
 * later whatever happened meanwhile.
 */
export function foldClusters(clusters: readonly HTMLElement[], send: () => void, schedule = setTimeout): void {
  const tiles = clusters.flatMap((cluster) =>
    [...cluster.querySelectorAll<HTMLElement>("[data-tile-path]")].map((tile) => ({ cluster, tile })),
  );
  if (tiles.length === 0 || !tiles.every(({ tile }) => canAnimate(tile))) {
    send();
    return;
  }
  const running: Animation[] = [];
  for (const { cluster, tile } of tiles) {
    const box = cluster.getBoundingClientRect();
    const own = tile.getBoundingClientRect();
    const dx = box.left + box.width / 2 - (own.left + own.width / 2);
    const dy = box.top + box.height / 2 - (own.top + own.height / 2);
    running.push(
      tile.animate(
        [
          { transform: "none", opacity: 1 },
          { transform: `translate(${dx}px, ${dy}px) scale(0.2)`, opacity: 0 },
        ],
        { duration: FOLD_MS, easing: FOLD_EASING, fill: "forwards" },
      ),
    );
  }
  schedule(send, FOLD_SEND_MS);
  schedule(() => running.forEach((a) => a.cancel()), FOLD_RESET_MS);
}
