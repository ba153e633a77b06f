// Where the window goes at start, and keeping its placement afterwards.

import type { WindowState } from "../api";
import type { AppWindow } from "../framework";

export const PLACEMENT_SAVE_DELAY_MS = 400;

/** A placement smaller than this in either direction is not restored. */
const MIN_RESTORED = 200;

export type PlacementStep =
  { kind: "maximize" } | { kind: "place"; x: number; y: number; width: number; height: number } | null;

export function placementToApply(state: WindowState | null | undefined): PlacementStep {
  if (!state || !(state.w >= MIN_RESTORED) || !(state.h >= MIN_RESTORED)) return null;
  if (state.maximized) return { kind: "maximize" };
  return { kind: "place", x: state.x, y: state.y, width: state.w, height: state.h };
}

/**
 * Applies a stored placement. The host keeps part of the window on a
 * connected monitor when it moves it, so a placement from a monitor that is
 * gone does not lose the window; the size is applied as stored.
 */
export async function applyPlacement(step: PlacementStep, win: AppWindow): Promise<void> {
  if (!step) return;
  try {
    if (step.kind === "maximize") {
      await win.maximize();
      return;
    }
    await win.setPosition(step.x, step.y);
    await win.setSize(step.width, step.height);
  } catch {
    // Placement is a comfort; the window stays where the host put it.
  }
}

export async function readPlacement(win: AppWindow): Promise<WindowState> {
  const [position, size, maximized] = await Promise.all([win.outerPosition(), win.outerSize(), win.isMaximized()]);
  return { x: position.x, y: position.y, w: size.width, h: size.height, maximized };
}
