// The tool wheel's geometry and buttons: eight buttons on a circle of 86 px,
// from the top clockwise in 45° steps, and where the settings pop-over sits.

import type { Tool } from "./tabs";

export type WheelAction = { tool: Tool } | { key: "Delete" } | { width: 1 | -1 };

export const WHEEL_RADIUS = 86;
export const HUB_SETTINGS_MS = 550;

export const WHEEL_BUTTONS: readonly { label: string; action: WheelAction }[] = [
  { label: "Select", action: { tool: "select" } },
  { label: "Draw", action: { tool: "pen" } },
  { label: "Delete", action: { key: "Delete" } },
  { label: "Increase size", action: { width: 1 } },
  { label: "Arrow", action: { tool: "arrow" } },
  { label: "Decrease size", action: { width: -1 } },
  { label: "Line", action: { tool: "line" } },
  { label: "Lasso", action: { tool: "lasso" } },
];

/** The centre of button i, relative to the wheel's centre. */
export function wheelOffset(i: number): { x: number; y: number } {
  const a = ((-90 + 45 * i) * Math.PI) / 180;
  return {
    x: Math.round(WHEEL_RADIUS * Math.cos(a) * 100) / 100,
    y: Math.round(WHEEL_RADIUS * Math.sin(a) * 100) / 100,
  };
}

/**
 * The pop-over's top-left: centred on the point, its bottom 14 px above it,
 * kept 12 px inside the window.
 */
export function popoverPlace(
  point: { x: number; y: number },
  w: number,
  h: number,
  winW: number,
  winH: number,
): { left: number; top: number } {
  const clamp = (v: number, max: number) => Math.max(12, Math.min(v, max - 12));
  return { left: clamp(point.x - w / 2, winW - w), top: clamp(point.y - 14 - h, winH - h) };
}
